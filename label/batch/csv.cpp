/*
 * Reads CSV as a stream of bytes and hands back one record at a time. A source such as the one
 * from readDescriptor fills a buffer, take gives out its bytes singly, readRecord builds fields
 * from them, and next passes over blank lines. All of these share the buffer position and the line
 * number, so records come strictly in order. A row that cannot be used comes back as a record with
 * an error and no fields, and reading goes on after it; a failed read or an endless row ends the
 * input and leaves its reason in failure_.
 */
#include "label/batch/csv.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include <poll.h>
#include <unistd.h>

namespace label::batch {

namespace {

constexpr char quote = '"';
constexpr char comma = ',';
constexpr char cr = '\r';
constexpr char lf = '\n';
constexpr qsizetype chunkSize = qsizetype{64} * 1024;

// Whole mebibytes, rounded down: 1048576 gives 1, and so does 1572864.
QString mebibytes(qint64 bytes) {
    return QString::number(bytes >> 20);
}

// A line with nothing on it parses as one empty field, and so does a line holding only a pair of
// quotes. A refused record has no fields and an error, so it does not count as empty.
bool isEmptyLine(const CsvRecord& record) {
    return record.error.isEmpty() && record.fields.size() == 1 && record.fields.front().isEmpty();
}

} // namespace

CsvReader::CsvReader(Source input, CsvLimits limits, const QByteArray& encoding)
    : input_(std::move(input)), limits_(limits), decoder_(encoding) {}

CsvReader::Take CsvReader::take(char& c) {
    // A loop: a file that is only a byte-order mark leaves nothing after it is dropped.
    while (pos_ == buffer_.size()) {
        if (ended_) {
            return Take::End;
        }
        // Only whole buffers already used up are counted here, so consumed_ + pos_ is the offset
        // in the input of the next byte. The limit on skipped bytes and the progress figure both
        // rest on that.
        consumed_ += buffer_.size();
        buffer_.resize(chunkSize);
        QString error;
        const qint64 got = input_(buffer_.data(), chunkSize, error);
        pos_ = 0;
        if (got <= 0) {
            // With the buffer empty and pos_ at 0, each later take comes straight to the ended_
            // test and the source is not asked again. A failure is therefore returned as Failed
            // once and as End from then on, while failure_ keeps the reason.
            buffer_.clear();
            ended_ = true;
            if (got < 0) {
                failure_ = QCoreApplication::translate(
                               "Csv", "the file could not be read on from line %1 (%2)")
                               .arg(line_)
                               .arg(error);
                return Take::Failed;
            }
            return Take::End;
        }
        buffer_.truncate(static_cast<qsizetype>(got));
        if (!started_) {
            started_ = true;
            dropByteOrderMark();
        }
    }
    // c is written only when a byte is returned; at the end or on a failure it keeps its old
    // value, so callers have to look at the result first.
    c = buffer_[pos_++];
    return Take::Byte;
}

// A byte-order mark only at the very start of the file: the first read may bring less than the
// whole mark, so the rest is fetched first.
void CsvReader::dropByteOrderMark() {
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    // Goes on only while what has been read is a proper beginning of the mark: a first read of EF
    // alone fetches more, a first read of "a" does not.
    while (buffer_.size() < qsizetype(mark.size()) && mark.starts_with(buffer_.toStdString())) {
        const qsizetype had = buffer_.size();
        buffer_.resize(had + chunkSize);
        QString error;
        const qint64 got = input_(buffer_.data() + had, chunkSize, error);
        buffer_.truncate(had + std::max<qsizetype>(0, static_cast<qsizetype>(got)));
        if (got <= 0) {
            break; // the next take reports the end or the error again
        }
    }
    if (buffer_.startsWith(QByteArray::fromRawData(mark.data(), mark.size()))) {
        pos_ = mark.size();
        decoder_.useUtf8();
    }
}

// Takes the next byte only if it is the expected one, and otherwise leaves it for the next take.
// The end of the input and a failed read also give false.
bool CsvReader::peekIs(char expected) {
    char c = 0;
    if (take(c) != Take::Byte) {
        return false;
    }
    if (c != expected) {
        putBack();
        return false;
    }
    return true;
}

// Passes over what is left of a refused record, quotes and all, keeping none of it.
void CsvReader::skipRestOfRecord(Place place, qint64 startedAt) {
    // The place tells how the bytes to come are to be read. A quote opens a quoted part only at
    // the start of a field; anywhere else outside quotes it is plain text, and taking it for an
    // opening one would swallow the rows that follow.
    bool inQuotes = place == Place::InQuotes;
    bool atFieldStart = place == Place::FieldStart;
    char c = 0;
    while (take(c) == Take::Byte) {
        // Counted in raw input bytes from the start of the record, so what was read before the
        // refusal is included.
        if (consumed_ + pos_ - startedAt > limits_.skippedBytes) {
            failure_ = QCoreApplication::translate(
                           "Csv", "the row on line %1 does not end within %2 MiB; the rest of the "
                                  "file was not read")
                           .arg(line_)
                           .arg(mebibytes(limits_.skippedBytes));
            // Ends the input for good: the refused record is still returned with its own error,
            // and the call after it finds nothing more.
            ended_ = true;
            buffer_.clear();
            pos_ = 0;
            return;
        }
        if (inQuotes) {
            if (c == quote) {
                // A doubled quote is a quote in the value and stays inside; a single one closes.
                // After closing, atFieldStart is still false, so a stray quote before the next
                // comma opens nothing.
                inQuotes = peekIs(quote);
            } else if (c == lf || c == cr) {
                if (c == cr) {
                    static_cast<void>(peekIs(lf)); // CR LF inside quotes is one line break
                }
                ++line_;
            }
            continue;
        }
        if (c == cr || c == lf) {
            if (c == cr) {
                peekIs(lf);
            }
            ++line_;
            return;
        }
        if (c == quote && atFieldStart) {
            inQuotes = true;
        }
        atFieldStart = c == comma;
    }
}

// Gives nothing at the end of the input or when a read fails, even halfway through a record; a
// half-read row is not passed on as a whole one.
std::optional<CsvRecord> CsvReader::readRecord() {
    char c = 0;
    Take taken = take(c);
    if (taken != Take::Byte) {
        return std::nullopt;
    }
    // The byte was taken only to see whether another record begins. A line break at the end of the
    // file thus adds no empty record after it.
    putBack();

    const qint64 startedAt = consumed_ + pos_;
    // The record keeps the line it starts on, as line_ moves on with each line break inside
    // quotes.
    CsvRecord record{line_, {}, {}};
    QByteArray field;
    // Counts the bytes kept in the values, not the commas or enclosing quotes: "a""b" counts 3. A
    // row of bare commas is held back by the limit on fields instead.
    qsizetype recordBytes = 0;
    // Skips to the end of the row before returning, so the next call starts on a fresh record. The
    // place has to match the last byte taken, or the skip would misjudge where the row ends.
    const auto refuse = [&](const QString& why, Place place) {
        record.error = why;
        record.fields.clear();
        skipRestOfRecord(place, startedAt);
        return std::optional<CsvRecord>(std::move(record));
    };
    const auto tooLong = [&](Place place) {
        if (field.size() > limits_.fieldBytes) {
            return refuse(QCoreApplication::translate(
                              "Csv", "a value is longer than %1 MiB; no label text is that long")
                              .arg(mebibytes(limits_.fieldBytes)),
                          place);
        }
        return refuse(QCoreApplication::translate("Csv", "the row is longer than %1 MiB")
                          .arg(mebibytes(limits_.recordBytes)),
                      place);
    };
    const auto over = [&] {
        return field.size() > limits_.fieldBytes || recordBytes > limits_.recordBytes;
    };
    QByteArray undecoded; // the fields that are not text in the file's character set
    while (true) {
        field.clear();
        // Tested before a further field is read: a row with exactly the allowed number of values
        // passes, and one more comma refuses it.
        if (record.fields.size() >= limits_.fields) {
            return refuse(QCoreApplication::translate("Csv", "the row has more than %1 values")
                              .arg(limits_.fields),
                          Place::FieldStart);
        }
        taken = take(c);
        if (taken == Take::Byte && c == quote) {
            const qint64 openedOn = line_;
            bool closed = false;
            while ((taken = take(c)) == Take::Byte) {
                if (c == quote) {
                    if (peekIs(quote)) {
                        field.append(quote);
                        ++recordBytes;
                    } else {
                        closed = true;
                        break;
                    }
                } else if (c == cr || c == lf) {
                    if (c == cr) {
                        peekIs(lf);
                    }
                    ++line_;
                    // CR LF, a lone CR and a lone LF inside quotes all become CR LF in the value,
                    // and count as two bytes.
                    field.append("\r\n");
                    recordBytes += 2;
                } else {
                    field.append(c);
                    ++recordBytes;
                }
                if (over()) {
                    return tooLong(Place::InQuotes);
                }
            }
            if (!closed) {
                if (taken == Take::Failed) {
                    return std::nullopt;
                }
                record.error = QCoreApplication::translate(
                                   "Csv", "the quote opened on line %1 is not closed "
                                          "before the end of the file; close it with \"")
                                   .arg(openedOn);
                // The input is used up here, so there is nothing to skip and the record is
                // returned directly.
                record.fields.clear();
                return record;
            }
            taken = take(c);
            if (taken == Take::Byte && c != comma && c != cr && c != lf) {
                // The byte after the closing quote is already taken, so the skip goes on from
                // inside the field: in "a"b,c it starts at the comma.
                return refuse(QCoreApplication::translate(
                                  "Csv", "text follows a quoted value; write a \" inside a value "
                                         "as \"\""),
                              Place::InField);
            }
        } else {
            // A quote inside an unquoted value is kept as it stands. At the end of the input the
            // loop does not run, so a file ending in "a," has an empty second value.
            while (taken == Take::Byte && c != comma && c != cr && c != lf) {
                field.append(c);
                ++recordBytes;
                if (over()) {
                    return tooLong(Place::InField);
                }
                taken = take(c);
            }
        }
        if (taken == Take::Failed) {
            return std::nullopt;
        }
        // Decoded once the field is whole, so that a character split between reads is no error.
        if (!decoder_.decodeInto(record.fields, field)) {
            // The line feed keeps the fields apart, so the last byte of one cannot pair with the
            // first of the next when the bytes are tried as CP932.
            undecoded += field + lf;
        }
        // The end has to be tested as well as c: after a final "a," c still holds the comma, and
        // without the test empty fields would be added up to the limit.
        if (taken == Take::End || c != comma) {
            break;
        }
    }
    if (taken == Take::Byte) {
        if (c == cr) {
            peekIs(lf);
        }
        ++line_;
    }
    // The row has been read to its end by now, so it is refused without a skip.
    if (!undecoded.isEmpty()) {
        record.fields.clear();
        record.error = undecodedMessage(undecoded);
    }
    return record;
}

QString CsvReader::undecodedMessage(const QByteArray& undecoded) const {
    if (!decoder_.isUtf8()) {
        return QCoreApplication::translate("Csv", "parts of the row are not %1 text; name the "
                                                  "file's encoding with --encoding, or save the "
                                                  "file again as UTF-8")
            .arg(decoder_.name());
    }
    if (readsAsCp932(undecoded)) {
        return QCoreApplication::translate(
            "Csv", "parts of the row are not UTF-8 but read as CP932 (Shift_JIS), as Japanese "
                   "spreadsheets save CSV files; run again with --encoding cp932");
    }
    return QCoreApplication::translate(
        "Csv", "parts of the row are not UTF-8; save the file again as UTF-8");
}

std::optional<CsvRecord> CsvReader::next() {
    while (true) {
        std::optional<CsvRecord> record = readRecord();
        // Stored after blank lines too, so the progress moves on through a long run of them. The
        // figure stands alone and orders no other data, so relaxed is enough.
        given_.store(consumed_ + pos_, std::memory_order_relaxed);
        if (!record || !isEmptyLine(*record)) {
            return record;
        }
    }
}

std::vector<CsvRecord> parseCsv(QStringView text) {
    const QByteArray bytes = text.toUtf8();
    qsizetype offered = 0;
    CsvReader reader([&](char* buffer, qint64 size, QString& /*error*/) {
        // Once all bytes are offered n is 0, which the reader takes as the end.
        const qint64 n = std::min<qint64>(size, bytes.size() - offered);
        std::copy_n(bytes.constData() + offered, n, buffer);
        offered += n;
        return n;
    });
    std::vector<CsvRecord> records;
    while (std::optional<CsvRecord> record = reader.next()) {
        records.push_back(std::move(*record));
    }
    return records;
}

// Reads straight from the descriptor: a pipe or a device gives what it has, and nothing is
// buffered twice.
CsvReader::Source readDescriptor(int fd, const InputStop* stop) {
    // The stop's descriptor is fetched once and, like fd, is only borrowed: both must stay open
    // while the source is in use. Without a stop it is -1 and the first wait is left out.
    const int stopped = stop != nullptr ? stop->descriptor() : -1;
    return [fd, stopped](char* buffer, qint64 size, QString& error) -> qint64 {
        while (true) {
            if (stopped >= 0) {
                // A pipe that stays open and silent would hold a read for good: the wait
                // watches the stop too.
                std::array<pollfd, 2> ready{{{fd, POLLIN, 0}, {stopped, POLLIN, 0}}};
                if (::poll(ready.data(), ready.size(), -1) < 0 && errno == EINTR) {
                    continue;
                }
                // Looked at before the read, so a stop wins even when input is waiting as well.
                if (ready[1].revents != 0) {
                    error = QStringLiteral("stopped"); // the rows are no longer wanted
                    return -1;
                }
            }
            const ssize_t got = ::read(fd, buffer, static_cast<std::size_t>(size));
            // Back to the wait above, which watches the stop; the one below watches only the
            // input.
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && stopped >= 0) {
                continue;
            }
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // A pipe another program left non-blocking: wait for it as a blocking one would.
                pollfd ready{fd, POLLIN, 0};
                ::poll(&ready, 1, -1);
                continue;
            }
            // A read broken off by a signal is tried again. Otherwise 0 is the end of the input
            // and -1 a failure with its text in error.
            if (got >= 0 || errno != EINTR) {
                if (got < 0) {
                    error = QString::fromLocal8Bit(std::strerror(errno));
                }
                return got;
            }
        }
    };
}

} // namespace label::batch
