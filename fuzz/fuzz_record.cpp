// The record JSON reader. The first byte chooses the record class the caller expects, the rest is
// the JSON text. A valid record is written back and read again, and must come back the same; any
// other text must end as EJsonError.
#include "baglantiu.h"
#include "errors.h"
#include "fuzzsupport.h"
#include "jsontext.h"
#include "mobilstokunit.h"
#include "recordjson.h"

#include <iterator>

namespace {

const char *const kClasses[] = {
    "TSonucBilgisi", "TSiparisDipAyrinti", "TTusSonuclari", "TMobilStok",      "TMobilSepet",       "TMobilCariBilgisi",
    "TAcilisEkran",  "TMobilStoklar",      "TMobilSepetler", "TAcilisEkranlar", "TAcilisEkranlariki",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const char *cls = kClasses[data[0] % std::size(kClasses)];
    const QByteArray json(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    std::unique_ptr<TRecordObject> record;
    try {
        record = UnmarshalRecordOf(json, cls);
    } catch (const EJsonError &) {
        return 0;
    }
    // The same text read through a reader that walks a larger text (as inside an answer).
    try {
        const QByteArray wrapped = "[" + json + "]";
        JsonReader r(wrapped);
        r.Expect(JsonReader::BeginArray);
        (void)ReadRecordJsonOf(r, cls);
    } catch (const EJsonError &) {
        __builtin_trap();  // read alone but not inside an array
    }
    if (!record)
        return 0;
    // What was read writes out and reads back to the same text.
    const QByteArray written = MarshalRecord(record.get());
    const std::unique_ptr<TRecordObject> again = UnmarshalRecordOf(written, cls);
    if (!again || MarshalRecord(again.get()) != written)
        __builtin_trap();
    return 0;
}
