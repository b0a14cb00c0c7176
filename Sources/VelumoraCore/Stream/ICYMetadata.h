#pragma once

// The text of one ICY metadata block ("StreamTitle='Artist - Song';StreamUrl='…';") and its fields.

#include <QByteArrayView>
#include <QHash>
#include <QString>

namespace ICYMetadata {

// The block as text: UTF-8 when it is valid UTF-8, else Windows-1251 when it holds a run of at
// least three Cyrillic letters, else Latin-1. Zero padding is cut off.
[[nodiscard]] QString decode(QByteArrayView block);

// Field name to value. Values are kept as sent (not trimmed, not unescaped); a "';" inside a value
// ends it only when the end of the text or another field follows.
[[nodiscard]] QHash<QString, QString> fields(QByteArrayView block);

} // namespace ICYMetadata
