#!/usr/bin/env python3
"""Writes the seed corpora under fuzz/corpus/ from a running stand-in server and from the record
declarations. Usage: fuzz/make_seeds.py PATH/TO/tolvar-standin

The inputs follow each target's layout (see the comment at the top of fuzz/fuzz_*.cpp). Answers and
pictures come from the stand-in; answers of operations the stand-in does not serve are built in
the same JSON forms from the record declarations. Files named regression-* are inputs that once
failed (kept by hand); this script does not touch them."""
import base64, json, os, re, socket, struct, subprocess, sys, zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(ROOT, 'fuzz', 'corpus')
MAX_SEED = 48 * 1024


def put(target, name, data):
    d = os.path.join(CORPUS, target)
    os.makedirs(d, exist_ok=True)
    if isinstance(data, str):
        data = data.encode('utf-8')
    with open(os.path.join(d, name), 'wb') as f:
        f.write(data)


def frame(payload):
    return struct.pack('>I', len(payload)) + payload


def dumps(v):
    return json.dumps(v, ensure_ascii=False, separators=(',', ':')).encode('utf-8')


class Client:
    def __init__(self, port):
        self.s = socket.create_connection(("127.0.0.1", port))
        self.s.settimeout(30)
        self.send(b'{"connect":{"context":"datasnap/","class":"TServerMethods1","protocol":1}}')
        self.recv()

    def send(self, payload):
        self.s.sendall(frame(payload))

    def recv(self):
        head = self.readn(4)
        return self.readn(struct.unpack('>I', head)[0])

    def readn(self, n):
        buf = b''
        while len(buf) < n:
            chunk = self.s.recv(n - len(buf))
            if not chunk:
                raise EOFError
            buf += chunk
        return buf

    def call(self, op, args):
        request = dumps({'execute': {'TServerMethods1.' + op: args}})
        self.send(request)
        return request, self.recv()


# --- record declarations -> default records
def declarations():
    fields = {}
    text = open(os.path.join(ROOT, 'src/server/baglantiu.h')).read() + open(os.path.join(ROOT, 'src/server/mobilstokunit.h')).read()
    for m in re.finditer(r'#define (T[A-Z]+)_FIELDS\(X\)((?:.*\\\n)+.*)', text):
        fields[m.group(1)] = re.findall(r'X\((\w+), (\w+), ([^)]*)\)', m.group(2))
    units = {'TSonucBilgisi': 'baglantiu', 'TSiparisDipAyrinti': 'baglantiu', 'TTusSonuclari': 'baglantiu'}
    out = {}
    for cls in ['TSonucBilgisi', 'TSiparisDipAyrinti', 'TTusSonuclari', 'TMobilStok', 'TMobilSepet',
                'TMobilCariBilgisi', 'TAcilisEkran']:
        out[cls] = (units.get(cls, 'mobilstokunit'), fields[cls.upper()])
    return out


def sample_record(decl, cls, ident, i=0):
    unit, fs = decl[cls]
    values = {}
    for typ, name, _ in fs:
        if typ == 'QString':
            values['F' + name] = ['ÇAĞLAR FREN', 'A-100', ''][i % 3] if 'Resim' not in name else '414243'
        elif typ == 'qint32':
            values['F' + name] = [1, 0, -7][i % 3]
        elif typ in ('double', 'TDate'):
            values['F' + name] = [45123.5, 0, 12.75][i % 3]
        elif typ == 'bool':
            values['F' + name] = i % 2 == 0
    return {'type': unit + '.' + cls, 'id': ident, 'fields': values}


def sample_list(decl, cls, item, count):
    items = [sample_record(decl, item, 2 + i, i) for i in range(count)]
    return {'type': 'mobilstokunit.' + cls, 'id': 1, 'fields': {'FOwnsObjects': True, 'FListHelper': items}}


def trim_table(value, rows):
    value = json.loads(json.dumps(value))
    value['table']['rows'] = value['table']['rows'][:rows]
    return value


# A 2-frame animated GIF of 2 x 2 pixels, written out by hand.
SMALL_GIF = (b'GIF89a\x02\x00\x02\x00\x80\x00\x00\xff\x00\x00\x00\x00\xff'
             b'!\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00'
             b'!\xf9\x04\x00\x0a\x00\x00\x00,\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02\x02D\x01\x00'
             b'!\xf9\x04\x00\x0a\x00\x00\x00,\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02\x02\x8c\x01\x00;')


def shrink(text):
    """A large answer with its pictures replaced by small ones."""
    text = re.sub(rb'"FResim":"[0-9A-Fa-f]{64,}"', b'"FResim":"' + png(2, 2, [1, 2, 3, 255]).hex().upper().encode() + b'"', text)
    return re.sub(rb'"stream":"[A-Za-z0-9+/=]{64,}"', b'"stream":"' + base64.b64encode(bmp(3, 2)) + b'"', text)


def png(width, height, rgba):
    raw = b''.join(b'\0' + bytes(rgba) * width for _ in range(height))
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))


def bmp(width, height):
    row = (bytes([30, 60, 200]) * width + b'\0\0\0')[:(width * 3 + 3) // 4 * 4]
    pixels = row * height
    header = struct.pack('<2sIHHI', b'BM', 54 + len(pixels), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def main():
    standin = sys.argv[1]
    env = dict(os.environ, QT_QPA_PLATFORM='offscreen')
    decl = declarations()
    proc = subprocess.Popen([standin, '--port', '0', '--web-port', '0'], stdout=subprocess.PIPE, env=env, text=True)
    try:
        port = None
        for line in proc.stdout:
            m = re.search(r'ready port=(\d+)', line)
            if m:
                port = int(m.group(1))
                break
        c = Client(port)
        _, login = c.call('BuyukGetir', ['DEMO-PC'])
        bilgi = json.loads(login)['result'][-1]
        carino = bilgi['fields']['FCARINO']
        requests = []

        def call(op, args):
            request, answer = c.call(op, args)
            requests.append(request)
            return answer

        # A stock that has a picture.
        picture_stock = 1
        for stokno in range(1, 60):
            doc = json.loads(c.call('ResimVer5', [stokno])[1])
            if doc.get('result', [0])[0] > 0:
                picture_stock = stokno
                break

        # fuzz_proxy: selector (the call in fuzz_proxy.cpp) + the answer frame
        served = {
            0: ('Tolvar', ['FREN', bilgi]), 1: ('OncekiSiparisler', [carino]), 2: ('SepetVer2', [carino]),
            3: ('CariEkstreVerClevrin', [carino]),
            4: ('BalonGetir', [bilgi]), 5: ('BuyukGetir', ['DEMO-PC']), 6: ('SiparisAytintisiDip', [carino, 1]),
            7: ('TusSonuclariVer', [bilgi]), 11: ('MobilCariBilgisiGetir', [1, 'DEMO-PC']),
            12: ('AcilisREklamVer', [0]), 14: ('AcilisEkranlarVer2', []), 16: ('ResimVer5', [picture_stock]),
            18: ('BannerResimVer3', []), 24: ('KayanYaziGetir', []), 26: ('SiparisKaydet', [bilgi, carino, 0, 1, 'not', 0, 0]),
            27: ('SepetEkle2', [bilgi, carino, 5, 'B', 'S', 2, 20, 10.5, 0, 0, 0, 0, 0, 0]),
        }
        answers = {}
        for sel, (op, args) in served.items():
            answer = call(op, args)
            doc = json.loads(answer)
            if 'result' in doc:
                for v in doc['result']:
                    if isinstance(v, dict) and 'table' in v and len(answer) > MAX_SEED:
                        doc['result'] = [trim_table(v, 12) if x is v else x for x in doc['result']]
                        answer = dumps(doc)
            answers[op] = doc
            if len(answer) > MAX_SEED:
                answer = shrink(answer)
            put('fuzz_proxy', op, bytes([sel]) + frame(answer))
        stok = sample_record(decl, 'TMobilStok', 2)
        built = {
            8: ('MobilStokara', {'result': [sample_list(decl, 'TMobilStoklar', 'TMobilStok', 3)]}),
            9: ('MobilStokNoAra', {'result': [sample_record(decl, 'TMobilStok', 1)]}),
            10: ('SepetMobilVer', {'result': [sample_list(decl, 'TMobilSepetler', 'TMobilSepet', 2)]}),
            13: ('AcilisEkranlarVer', {'result': [sample_list(decl, 'TAcilisEkranlar', 'TAcilisEkran', 2)]}),
            15: ('MobilStokaraAdimli', {'result': [True, 40, sample_list(decl, 'TMobilStoklar', 'TMobilStok', 1)]}),
            17: ('BelgeIndir', {'result': [5, 'belge.pdf', {'stream': base64.b64encode(b'%PDF-').decode()}]}),
            19: ('ResimVer6', {'result': [3, [255, 216, 255]]}),
            20: ('CarileriVer', {'result': [[{'CARINO': 1, 'ADI': 'ÇAĞLAR'}, 'x', 2.5, None]]}),
            21: ('KurlariAl', {'result': [32.15, 35.4, 1]}),
            22: ('BalonGetir2', {'result': [1, 2, 3, 4, 5, 6, 0]}),
            23: ('SifremiUnuttum', {'result': [1, True]}),
            25: ('BuyukResimVer', {'result': [3, 'FFD8FF']}),
            28: ('CikisGonder', {'result': []}),
            29: ('HttpResimVer3', {'result': []}),
            30: ('EnVer', {'result': [2147483647]}),
            31: ('DSServerModuleCreate', {'result': []}),
        }
        for sel, (op, doc) in built.items():
            put('fuzz_proxy', op, bytes([sel]) + frame(dumps(doc)))
        put('fuzz_proxy', 'error', bytes([0]) + frame(dumps({'error': 'Stok bulunamadı'})))
        put('fuzz_proxy', 'handshake', bytes([0xFF]) + frame(b'{"connected":{"protocol":1}}'))
        put('fuzz_proxy', 'two-calls', bytes([0x80]) + frame(dumps(answers['Tolvar'])) + frame(dumps(answers['BalonGetir'])))

        # fuzz_record: class selector (kClasses in fuzz_record.cpp) + the record text
        classes = ['TSonucBilgisi', 'TSiparisDipAyrinti', 'TTusSonuclari', 'TMobilStok', 'TMobilSepet',
                   'TMobilCariBilgisi', 'TAcilisEkran', 'TMobilStoklar', 'TMobilSepetler', 'TAcilisEkranlar',
                   'TAcilisEkranlariki']
        real = {'TSonucBilgisi': answers['BuyukGetir']['result'][-1],
                'TSiparisDipAyrinti': answers['SiparisAytintisiDip']['result'][-1],
                'TTusSonuclari': answers['TusSonuclariVer']['result'][-1],
                'TMobilCariBilgisi': answers['MobilCariBilgisiGetir']['result'][-1],
                'TAcilisEkran': answers['AcilisREklamVer']['result'][-1],
                'TAcilisEkranlariki': answers['AcilisEkranlarVer2']['result'][-1],
                'TMobilStok': sample_record(decl, 'TMobilStok', 1),
                'TMobilSepet': sample_record(decl, 'TMobilSepet', 1),
                'TMobilStoklar': sample_list(decl, 'TMobilStoklar', 'TMobilStok', 2),
                'TMobilSepetler': sample_list(decl, 'TMobilSepetler', 'TMobilSepet', 2),
                'TAcilisEkranlar': sample_list(decl, 'TAcilisEkranlar', 'TAcilisEkran', 2)}
        for i, cls in enumerate(classes):
            rec = real[cls]
            text = dumps(rec)
            if len(text) > MAX_SEED:
                text = shrink(text)
            put('fuzz_record', cls, bytes([i]) + text)
        put('fuzz_record', 'TAcilisEkranlariki-ref', bytes([10]) + dumps(
            {'type': 'mobilstokunit.TAcilisEkranlariki', 'id': 1, 'fields': {'FEkranlar': [
                sample_record(decl, 'TAcilisEkran', 2), {'type': 'mobilstokunit.TAcilisEkran', 'ref': 2}, None]}}))
        put('fuzz_record', 'null', bytes([0]) + b'null')

        # fuzz_datapacket: options + a {"table":...} value as it stands in an answer
        tables = {'Tolvar': 0x00, 'SepetVer2': 0x41, 'CariEkstreVerClevrin': 0x82, 'BalonGetir': 0xC3}
        for op, opt in tables.items():
            table = [v for v in answers[op]['result'] if isinstance(v, dict) and 'table' in v][0]
            put('fuzz_datapacket', op, bytes([opt]) + dumps(trim_table(table, 20)))
        for op, args in [('YenilerVer2', [carino]), ('KampanyaliVer2', [carino, 0]), ('OncekiSiparisler', [carino]),
                         ('FaturaGetir', [carino, 1]), ('StokHareketVer', [carino, 5]), ('KargolarVer', [1])]:
            doc = json.loads(call(op, args))
            for v in doc.get('result', []):
                if isinstance(v, dict) and 'table' in v:
                    put('fuzz_datapacket', op, bytes([0x45]) + dumps(trim_table(v, 20)))
        put('fuzz_datapacket', 'every-type', bytes([0x47]) + dumps({'table': {
            'columns': [{'name': n, 'type': n} for n in ['int32', 'int64', 'float', 'currency', 'bcd', 'string',
                                                          'boolean', 'date', 'datetime', 'blob']],
            'rows': [[1, 9007199254740993, 1.5, 1234567.891, 0.1, 'ŞĞÜ', True, 45123, 45123.75,
                      base64.b64encode(png(2, 2, [200, 10, 10, 255])).decode()],
                     [None] * 10,
                     [-2147483648, -1, -1e300, -0.005, 1e15, '', False, -693594, 2958465.99999, '']]}}))

        # fuzz_html: the news line and announcement texts
        put('fuzz_html', 'haber', answers['KayanYaziGetir']['result'][-1])
        put('fuzz_html', 'etiketler', '<html><font face="Arial" size="5" color="#c00000" bgcolor="clBtnFace">'
            '<b>Kalın</b> <i>eğik</i> <u>alt</u> <s>üstü</s> x<sup>2</sup> H<sub>2</sub>O <small>küçük</small> '
            '<big>büyük</big> <a href="http://tolvar/">bağlantı</a> <img src="resim.gif" width="20" height="10" '
            'hspace="2" vspace="1"><dur> &amp; &lt;&gt; &quot;&nbsp;&#304;&#x15F;</font></html>')
        put('fuzz_html', 'gecersiz', 'Fiyatlar < 100 TL, <b>kampanya <i>devam</b> ediyor')
        put('fuzz_html', 'sag-sol', '<font dir="RTL" color="red">مرحبا <b>ŞİRKET</b></font> <img src="yok"> <strong><strike>x</strike></strong>')

        # fuzz_standin: mode byte + requests (newline separated) as the client sends them
        put('fuzz_standin', 'oturum', b'\x00' + b'\n'.join(requests[:6]))
        put('fuzz_standin', 'sepet', b'\x00' + b'\n'.join(r for r in requests if b'SepetEkle2' in r or b'SiparisKaydet' in r))
        put('fuzz_standin', 'ham', b'\x01' + frame(b'{"connect":{"context":"datasnap/","class":"TServerMethods1","protocol":1}}')
            + frame(requests[0]))
        put('fuzz_standin', 'baglanmadan', b'\x02' + requests[1])
        put('fuzz_standin', 'denetim', b'\x00{"execute":{"TStandinControl.SetFault":[{"operation":"Tolvar","kind":"delay","delay":100000}]}}')

        # fuzz_picture: reader byte + picture bytes (see fuzz_picture.cpp)
        gif = base64.b64decode(json.loads(call('BannerResimVer', []))['result'][-1]['stream'])
        jpeg = base64.b64decode(answers['ResimVer5']['result'][-1]['stream'])
        if not jpeg or len(jpeg) > MAX_SEED:
            jpeg = bytes.fromhex(answers['AcilisREklamVer']['result'][-1]['fields']['FResim'])
        if len(gif) > MAX_SEED:
            gif = SMALL_GIF
        bmp_banner = base64.b64decode(answers['BannerResimVer3']['result'][-1]['stream'])
        small_bmp = bmp(3, 2)
        small_png = png(4, 3, [10, 120, 250, 255])
        if len(gif) <= MAX_SEED:
            put('fuzz_picture', 'banner-gif', b'\x06' + gif)
        if len(jpeg) <= MAX_SEED:
            put('fuzz_picture', 'stok-jpeg', b'\x02' + jpeg)
            put('fuzz_picture', 'reklam-jpeg', b'\x08' + jpeg)
        if len(bmp_banner) <= MAX_SEED:
            put('fuzz_picture', 'banner-bmp', b'\x07' + bmp_banner)
        put('fuzz_picture', 'banner-gif-1x1', b'\x06' + SMALL_GIF)
        put('fuzz_picture', 'dosya-gif', bytes([10]) + SMALL_GIF)
        put('fuzz_picture', 'dosya-jpg', bytes([11]) + jpeg)
        put('fuzz_picture', 'url-png', b'\x00' + small_png)
        put('fuzz_picture', 'url-bmp', b'\x01' + small_bmp)
        put('fuzz_picture', 'alt-png', b'\x07' + small_png)
        put('fuzz_picture', 'dosya-png', bytes([12]) + small_png)
        put('fuzz_picture', 'dosya-bmp', bytes([13]) + small_bmp)
        put('fuzz_picture', 'reklam-metin', b'\x09' + small_png.hex().upper().encode() + b'G')
    finally:
        proc.terminate()
        proc.wait()

    # fuzz_settings: settings files as the program writes them and as older versions left them
    put('fuzz_settings', 'utf8', '[kullanici]\nisim=BAYİ ŞÖÇĞÜ\nsifre=1234\nhatırla=1\n')
    put('fuzz_settings', 'utf8-bom-crlf', '\ufeff[ayar]\r\ndil=tr\r\n; yorum\r\n[KULLANICI]\r\nISIM = "DEMO"\r\nhatırla=0\r\n')
    put('fuzz_settings', 'windows-1254', '[kullanici]\r\nisim=ÇAĞLAR İŞ\r\nsifre=\r\nhatırla=1\r\n'.encode('cp1254'))
    put('fuzz_settings', 'diger', '[ayar]\ndil=tr\n[kullanici]\nisim=A\nisim=B\nhatırla=$1F\n[son]\nx="y"\n')


if __name__ == '__main__':
    main()
