#pragma once

#include "label/batch/input_stop.h"

#include "label/batch/text_encoding.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace label::batch {

struct CsvRecord {
    qint64 line = 0; // physical line on which the record starts, counting from 1
    QStringList fields;
    QString error; // why the record could not be read; empty when it could
};

// How much of one record is kept. Anything larger is no label anyone wrote: it is refused as
// a row instead of being held in memory.
struct CsvLimits {
    qsizetype fieldBytes = qsizetype{1} << 20;
    qsizetype recordBytes = qsizetype{4} << 20;
    qsizetype fields = 256;
    // A record still not ended this far past its start ends the reading: /dev/zero, say.
    qint64 skippedBytes = qint64{256} << 20;
};

// Reads comma-separated records as RFC 4180 writes them, and as spreadsheets do in practice: a
// leading byte-order mark is dropped, LF or CR alone ends a record like CR LF, and empty lines
// are no records. A line break inside a quoted field becomes CR LF, the label's line break.
// A malformed record, or one over the limits, is given with its error so the caller can name
// its line and go on; only the record being read is ever held.
class CsvReader {
public:
    // Fills the buffer with up to `size` bytes; 0 at the end of the input, negative with a
    // message in `error` when it cannot be read.
    using Source = std::function<qint64(char* buffer, qint64 size, QString& error)>;

    // `encoding` as knownEncoding gave it; empty for UTF-8. A byte-order mark means UTF-8.
    explicit CsvReader(Source input, CsvLimits limits = {}, const QByteArray& encoding = {});

    // The next record, or nothing at the end of the input or once it cannot be read on.
    std::optional<CsvRecord> next();

    // Why reading stopped before the end of the input; empty when it did not.
    const QString& failure() const { return failure_; }
    // The line the reading has reached.
    qint64 line() const { return line_; }
    // How much of the input the records given so far took, for progress; from any thread.
    qint64 bytesRead() const { return given_.load(std::memory_order_relaxed); }

private:
    enum class Take { Byte, End, Failed };
    Take take(char& c);
    void putBack() { --pos_; }
    bool peekIs(char expected);
    void dropByteOrderMark();

    enum class Place { FieldStart, InField, InQuotes };
    void skipRestOfRecord(Place place, qint64 startedAt);
    std::optional<CsvRecord> readRecord();
    QString undecodedMessage(const QByteArray& undecoded) const;

    Source input_;
    CsvLimits limits_;
    FieldDecoder decoder_;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    qint64 consumed_ = 0;           // bytes taken from the input before buffer_
    std::atomic<qint64> given_ = 0; // bytes up to the end of the last record given
    qint64 line_ = 1;
    bool started_ = false;
    bool ended_ = false;
    QString failure_;
};

// Reads an open descriptor as it comes: a file, a pipe, a device, standard input; once `stop`
// is stopped, no more.
CsvReader::Source readDescriptor(int fd, const InputStop* stop = nullptr);

// The records of a whole text, for callers that hold it already.
std::vector<CsvRecord> parseCsv(QStringView text);

} // namespace label::batch
