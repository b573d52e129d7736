// The print module's job interface against a real CUPS server that with_private_cups.sh runs for
// this test alone: the queues it lists and the default it marks, as lp would choose it.

#include "tests/print/private_cups.h"

#include "platform/print/module_loader.h"
#include "platform/print/print_jobs.h"

#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

using platform::print::PrintJobs;
using private_cups::admin;
using private_cups::Queue;
using private_cups::queueName;

std::unique_ptr<PrintJobs> loadJobs() {
    QString reason;
    void* make = platform::printModuleEntry(VELMORA_PRINT_MODULE,
                                            platform::print::makePrintJobsSymbol, reason);
    if (make == nullptr) {
        qFatal("cannot load the print module: %s", qPrintable(reason));
    }
    return std::unique_ptr<PrintJobs>(reinterpret_cast<platform::print::MakePrintJobs>(make)());
}

// The queues as "name" or "name*" for the default, in the server's order.
QStringList listed(PrintJobs& jobs) {
    QStringList names;
    for (const platform::print::Queue& queue : jobs.queues()) {
        names << queue.name + (queue.isDefault ? QStringLiteral("*") : QString());
    }
    return names;
}

QStringList sorted(QStringList names) {
    std::sort(names.begin(), names.end());
    return names;
}

// Changes the process's environment for one case and puts it back after.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QString& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        qputenv(name_, value.toLocal8Bit());
    }
    ~ScopedVariable() {
        if (had_) {
            qputenv(name_, old_);
        } else {
            qunsetenv(name_);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

} // namespace

class PrintJobsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(!queueName().isEmpty(), "run this test under tests/print/with_private_cups.sh");
        jobs_ = loadJobs();
    }

    void cleanup() {
        // Whatever a case changed, the harness's queues and default are back.
        for (const Queue queue : private_cups::everyQueue()) {
            if (!listed(*jobs_).join(' ').contains(queueName(queue))) {
                admin(private_cups::addQueue(queue));
            }
        }
        admin({"lpadmin", "-d", queueName()});
    }

    // Every queue once, the server's default alone marked.
    void queuesAreListedWithTheDefaultMarked() {
        const QStringList names = listed(*jobs_);
        QCOMPARE(sorted(names),
                 sorted({queueName() + "*", queueName(Queue::Second), queueName(Queue::Letter)}));
    }

    // The mark follows the default as lp chooses it: the environment's, else the server's.
    // (The user's lpoptions are read once a process, so tst_print_cli shows those.)
    void defaultIsTheOneLpChooses_data() {
        QTest::addColumn<QString>("serverDefault");
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("marked");
        const QString second = queueName(Queue::Second);
        const QString letter = queueName(Queue::Letter);
        QTest::newRow("server") << second << QString() << second;
        QTest::newRow("PRINTER") << second << letter << letter;
        // lp then refuses to print without a queue named, so none is the default.
        QTest::newRow("PRINTER naming no queue") << second << "nowhere" << QString();
    }
    void defaultIsTheOneLpChooses() {
        QFETCH(const QString, serverDefault);
        QFETCH(const QString, printer);
        QFETCH(const QString, marked);
        admin({"lpadmin", "-d", serverDefault});
        std::optional<ScopedVariable> printerVariable;
        if (!printer.isEmpty()) {
            printerVariable.emplace("PRINTER", printer);
        }
        const QStringList names = listed(*jobs_);
        QCOMPARE(names.filter("*"), marked.isEmpty() ? QStringList() : QStringList{marked + "*"});
        QCOMPARE(names.size(), 3);
    }

    // A queue that goes is no longer listed; a server without queues lists none and is no error.
    void removedQueuesAreNotListed() {
        admin(private_cups::removeQueue(Queue::Second));
        QCOMPARE(sorted(listed(*jobs_)), sorted({queueName() + "*", queueName(Queue::Letter)}));
        for (const QStringList& command : private_cups::removeEveryQueue()) {
            if (command.last() != queueName(Queue::Second)) {
                admin(command);
            }
        }
        QCOMPARE(listed(*jobs_), QStringList());
    }

    // A stopped queue is listed as stopped, with the server's reason.
    void stoppedQueueIsListedAsStopped() {
        admin({"cupsdisable", queueName(Queue::Second)});
        const std::vector<platform::print::Queue> queues = jobs_->queues();
        admin({"cupsenable", queueName(Queue::Second)});
        const auto second = std::find_if(queues.begin(), queues.end(), [](const auto& queue) {
            return queue.name == queueName(Queue::Second);
        });
        QVERIFY(second != queues.end());
        QCOMPARE(second->state, platform::print::Queue::State::Stopped);
        QVERIFY2(second->reasons.contains("paused"), qPrintable(second->reasons));
    }

private:
    std::unique_ptr<PrintJobs> jobs_;
};

QTEST_GUILESS_MAIN(PrintJobsTest)
#include "tst_print_jobs.moc"
