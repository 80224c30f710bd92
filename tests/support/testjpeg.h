#pragma once
// A progressive JPEG with as many scans as asked for, written by hand (no encoder writes one): a
// grey square whose every scan after the first codes all its blocks as empty. Each scan is a few
// bytes, and still one more pass of the decoder over the whole picture. Header only.
#include <QByteArray>

namespace testsupport {

// side: a power of two from 32 on; scans: at least 1 (one DC scan, then scans - 1 AC scans).
inline QByteArray ManyScanJpeg(int side, int scans)
{
    const int blocks = (side / 8) * (side / 8);
    // Every AC scan is one end-of-band run over all blocks: a run of 2^r blocks is the symbol
    // r << 4 with r zero bits after it; runs go up to 2^14 blocks.
    int r = 0;
    while ((1 << (r + 1)) <= blocks && r < 14)
        ++r;
    const int runs = blocks >> r;
    QByteArray out;
    auto u8 = [&](int v) { out.append(char(v & 0xFF)); };
    auto u16 = [&](int v) {
        u8(v >> 8);
        u8(v);
    };
    u16(0xFFD8);
    u16(0xFFDB);   // quantisation table 0: all ones
    u16(67);
    u8(0);
    out.append(QByteArray(64, char(1)));
    u16(0xFFC2);   // progressive, 8 bits, one component
    u16(11);
    u8(8);
    u16(side);
    u16(side);
    u8(1);
    u8(1);
    u8(0x11);
    u8(0);
    u16(0xFFC4);   // one code of one bit in each table: DC category 0, AC end-of-band run 2^r
    u16(2 + 2 * 18);
    for (int table : {0x00, 0x10}) {
        u8(table);
        u8(1);
        out.append(QByteArray(15, '\0'));
        u8(table == 0 ? 0 : r << 4);
    }
    auto scan = [&](int ss, int se) {
        u16(0xFFDA);
        u16(8);
        u8(1);
        u8(1);
        u8(0x00);
        u8(ss);
        u8(se);
        u8(0);
    };
    scan(0, 0);
    out.append(QByteArray((blocks + 7) / 8, '\0'));   // one 0 bit per block
    // The bits of one AC scan: per run the code 0 and r zero bits; the last byte filled with ones.
    const int bits = runs * (1 + r);
    QByteArray ac((bits + 7) / 8, '\0');
    if (bits % 8)
        ac[ac.size() - 1] = char((1 << (8 - bits % 8)) - 1);
    for (int i = 1; i < scans; ++i) {
        scan(1, 63);
        out.append(ac);
    }
    u16(0xFFD9);
    return out;
}

}  // namespace testsupport
