/*
 * Splits text into records in a single forward pass, with a cursor and a line count that the
 * reading methods advance together. A field stops at a comma, a line break or the end without
 * consuming it, and record() decides from that whether to go on. A malformed record keeps its
 * message and the reader resumes on the next line, so parseCsv returns good and bad records side
 * by side, without the empty lines.
 */
#include "csv.h"

#include <QCoreApplication>

namespace cli {

namespace {

constexpr QChar quote = u'"';
constexpr QChar comma = u',';
constexpr QChar cr = u'\r';
constexpr QChar lf = u'\n';
constexpr QChar byteOrderMark = QChar(0xFEFF);

bool isLineBreak(QChar c) {
    return c == cr || c == lf;
}

class Reader {
public:
    explicit Reader(QStringView text) : text_(text) {
        // Left in place, the mark would become part of the first column's name.
        if (text_.startsWith(byteOrderMark)) {
            text_ = text_.mid(1);
        }
    }

    bool atEnd() const { return pos_ >= text_.size(); }
    int line() const { return line_; }

    CsvRecord record() {
        // The line is taken before any field is read, as a quoted value may run over several
        // lines.
        CsvRecord result{line_, {}, {}};
        while (true) {
            result.fields.append(field(result.error));
            if (!result.error.isEmpty()) {
                skipRestOfRecord();
                return result;
            }
            if (atEnd()) {
                return result;
            }
            if (isLineBreak(peek())) {
                skipLineBreak();
                return result;
            }
            // A field without an error stops at a comma, a break or the end, and the last two are
            // handled above. After "a," the next field is read at the end and comes out empty,
            // giving two fields.
            ++pos_; // the comma
        }
    }

private:
    QChar peek() const { return text_[pos_]; }

    void skipLineBreak() {
        // The pair \r\n is stepped over as one break, so it counts as one line; a lone \r or \n
        // counts as one too.
        if (peek() == cr && pos_ + 1 < text_.size() && text_[pos_ + 1] == lf) {
            ++pos_;
        }
        ++pos_;
        ++line_;
    }

    void skipRestOfRecord() {
        while (!atEnd() && !isLineBreak(peek())) {
            ++pos_;
        }
        if (!atEnd()) {
            skipLineBreak();
        }
    }

    QString field(QString& error) {
        // A quote opens a quoted value only as the first character; in a"b it is kept as plain
        // text.
        if (!atEnd() && peek() == quote) {
            return quotedField(error);
        }
        const qsizetype start = pos_;
        while (!atEnd() && peek() != comma && !isLineBreak(peek())) {
            ++pos_;
        }
        return text_.mid(start, pos_ - start).toString();
    }

    QString quotedField(QString& error) {
        const int openedOn = line_;
        ++pos_;
        QString value;
        while (!atEnd()) {
            const QChar c = peek();
            // A doubled quote stands for one and the value goes on: "a""b" reads as a"b. A single
            // quote closes it.
            if (c == quote) {
                ++pos_;
                if (!atEnd() && peek() == quote) {
                    value += quote;
                    ++pos_;
                    continue;
                }
                if (!atEnd() && peek() != comma && !isLineBreak(peek())) {
                    error = QCoreApplication::translate(
                        "Csv", "text follows a quoted value; write a \" inside a value as \"\"");
                }
                return value;
            }
            if (isLineBreak(c)) {
                skipLineBreak();
                // Whichever break the file uses, the value gets \r\n.
                value += QStringLiteral("\r\n");
                continue;
            }
            value += c;
            ++pos_;
        }
        error = QCoreApplication::translate("Csv", "the quote opened on line %1 is not closed "
                                                   "before the end of the file; close it with \"")
                    .arg(openedOn);
        return value;
    }

    // A view, so the caller's text must outlive the reader; the fields are copies.
    QStringView text_;
    qsizetype pos_ = 0;
    int line_ = 1;
};

// A line holding just "" also counts as empty, while a lone comma gives two fields and is kept.
bool isEmptyLine(const CsvRecord& record) {
    return record.error.isEmpty() && record.fields.size() == 1 && record.fields.front().isEmpty();
}

} // namespace

std::vector<CsvRecord> parseCsv(QStringView text) {
    Reader reader(text);
    std::vector<CsvRecord> records;
    while (!reader.atEnd()) {
        CsvRecord record = reader.record();
        if (!isEmptyLine(record)) {
            records.push_back(std::move(record));
        }
    }
    return records;
}

} // namespace cli
