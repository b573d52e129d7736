#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <optional>

namespace label::batch {

// The character set a CSV file is read in: UTF-8 unless the user names another, which Qt's
// decoders (ICU on Debian) must know. CP932, as Japanese spreadsheets save CSV, is known by
// that name, by Shift_JIS and by its other aliases.
std::optional<QByteArray> knownEncoding(const QString& name);

// Decodes the fields of a record in the file's character set. A byte-order mark at the start
// means UTF-8, whatever was named.
class FieldDecoder {
public:
    // `encoding` as knownEncoding gave it; empty for UTF-8.
    explicit FieldDecoder(const QByteArray& encoding = {});

    void useUtf8() { other_.reset(); }
    bool isUtf8() const { return !other_; }
    // The character set's name for messages: "UTF-8", "Shift_JIS", …
    QString name() const;

    // Appends the field's text; false when some of its bytes are not text in the character set.
    bool decodeInto(QStringList& fields, const QByteArray& bytes);

private:
    QByteArray encoding_;
    std::optional<QStringDecoder> other_;
};

// Bytes that are not UTF-8 but are text in CP932 (Shift_JIS): a file from a Japanese
// spreadsheet, most likely.
bool readsAsCp932(const QByteArray& bytes);

} // namespace label::batch
