#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// File names on this system are bytes; the lists hold text. A name whose
// bytes are valid UTF-8 is its text. Each byte that is not part of a valid
// UTF-8 sequence becomes the lone surrogate U+DC00 + byte (U+DC80..U+DCFF),
// a code unit no valid name can decode to, so every name survives the trip
// to the lists and back to the file system unchanged and never names another
// file.
namespace LocalFileName {

// The text of a name or path as the file system gives it.
QString decode(QByteArrayView bytes);
// The bytes to hand to the file system. Escaped bytes go back as they came;
// any other lone surrogate is written in its three-byte form.
QByteArray encode(QStringView text);

} // namespace LocalFileName
