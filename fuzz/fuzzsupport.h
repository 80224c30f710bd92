#pragma once
// Shared set-up of the fuzz targets.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

// Creates the application object once (offscreen platform, Turkish locale as the program uses),
// so that fonts, pictures and painters work. Call from LLVMFuzzerInitialize.
void FuzzInitGui();
// The same without a GUI: a QCoreApplication.
void FuzzInitCore();

// The input as a QByteArray that shares the fuzzer's buffer (no copy; valid for the call).
inline QByteArray FuzzBytes(const uint8_t *data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
}
