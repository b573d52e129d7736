#include "label/batch/text_encoding.h"

namespace label::batch {

namespace {

constexpr auto fieldFlags = QStringDecoder::Flag::Stateless;

bool decodes(QStringDecoder& decoder, const QByteArray& bytes, QString* text) {
    decoder.resetState();
    QString decoded = decoder.decode(bytes);
    if (text != nullptr) {
        *text = std::move(decoded);
    }
    return !decoder.hasError();
}

} // namespace

std::optional<QByteArray> knownEncoding(const QString& name) {
    const QByteArray asked = name.trimmed().toLatin1();
    const QStringDecoder decoder(asked.constData(), fieldFlags);
    if (asked.isEmpty() || !decoder.isValid()) {
        return std::nullopt;
    }
    if (qstrcmp(decoder.name(), "UTF-8") == 0) {
        return QByteArray();
    }
    return asked;
}

FieldDecoder::FieldDecoder(const QByteArray& encoding) : encoding_(encoding) {
    if (!encoding.isEmpty()) {
        other_.emplace(encoding.constData(), fieldFlags);
    }
}

QString FieldDecoder::name() const {
    return other_ ? QString::fromLatin1(other_->name()) : QStringLiteral("UTF-8");
}

bool FieldDecoder::decodeInto(QStringList& fields, const QByteArray& bytes) {
    if (other_) {
        QString text;
        const bool ok = decodes(*other_, bytes, &text);
        if (!ok) {
            // A decoder keeps its error through resetState(): a fresh one, or every field
            // after this one would be refused too.
            other_.emplace(encoding_.constData(), fieldFlags);
        }
        fields.append(std::move(text));
        return ok;
    }
    // A byte-order mark past the file's first bytes is text, kept as it stands.
    QStringDecoder utf8(QStringDecoder::Utf8, fieldFlags | QStringDecoder::Flag::ConvertInitialBom);
    fields.append(utf8(bytes));
    return !utf8.hasError();
}

bool readsAsCp932(const QByteArray& bytes) {
    QStringDecoder cp932("cp932", fieldFlags);
    return cp932.isValid() && decodes(cp932, bytes, nullptr);
}

} // namespace label::batch
