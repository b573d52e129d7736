#pragma once

#include <QByteArray>
#include <QIODevice>

namespace label {

// What a PDF writer writes, passed on to `sink` as it comes once passOn() is called, so that
// the pages of a sheet run are never all held; what comes after holdTail() (the toolkit writes
// the fonts and the cross-reference when the document ends) is kept, its fonts' base names
// tagged as subsets, and passed on by finish(). Until passOn() everything is kept, so that a
// run that draws nothing writes nothing. Sequential: the writer never seeks.
class PdfTailFilter : public QIODevice {
public:
    explicit PdfTailFilter(QIODevice& sink);

    bool isSequential() const override { return true; }

    // What was kept goes on, and from here on every byte as it comes.
    void passOn();
    // From here on the bytes are kept for finish().
    void holdTail();
    // Passes the tail on; false when the sink refused any byte.
    bool finish();
    // Whether the sink has refused bytes: the rest is dropped, the stream cut short.
    bool failed() const { return failed_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    QIODevice& sink_;
    qint64 passed_ = 0; // bytes passed on so far
    bool holding_ = true;
    bool failed_ = false;
    QByteArray held_;
};

} // namespace label
