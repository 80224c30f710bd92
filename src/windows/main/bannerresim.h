#pragma once
// Decoding of the banner pictures that the server sends as streams (the main window's header
// banner, the strip under it and the bottom banner of the news line). The animations are decoded
// by DecodeAnimation (picturedecode.h); everything here runs on the worker of the start-up loads.
#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <optional>

// The bytes of a banner stream announced with size: nothing for a size of 0 (or less), for a size
// over the banner cap, or for a stream whose length differs from the size.
std::optional<QByteArray> BannerBytes(const QByteArray &stream, int64_t size);
// The bottom banner's picture (any format Qt reads); false, with picture unchanged, for bytes
// that cannot be a picture, do not decode or break the bounds of DecodePicture.
bool BottomBannerPicture(const QByteArray &bytes, QImage &picture);
