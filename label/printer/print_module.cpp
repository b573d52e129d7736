/*
 * Loads the print module and words printing failures in Japanese for the user. Job errors are
 * turned into text by describeJobError(), and failPrinting() throws such text as a printer
 * failure. Most messages are left open at 「から、」 so that printAgain() can complete the sentence.
 */
#include "label/printer/print_module.h"

#include "platform/base/failure.h"
#include "platform/print/module_loader.h"

#include <QDir>

namespace label {

using platform::print::JobError;

// An empty detail gives an empty string, so callers can insert the result without asking first.
QString inBrackets(const QString& detail) {
    return detail.isEmpty() ? QString() : QStringLiteral("（%1）").arg(detail);
}

QString printAgain() {
    return QStringLiteral("もう一度「印刷」を押してください。");
}

QString heldJobNotice(const platform::print::Queue& queue) {
    if (queue.state != platform::print::Queue::State::Stopped) {
        return {};
    }
    return QStringLiteral("プリンター「%1」は停止しています%2。印刷ジョブはプリンターが"
                          "再開されるまで待機します。")
        .arg(queue.name, inBrackets(queue.reasons));
}

// Nothing is kept here: each call loads anew, and the caller owns the result.
std::unique_ptr<platform::print::PrintJobs> loadPrintJobs(const QString& path) {
    QString reason;
    void* make = platform::printModuleEntry(path, platform::print::makePrintJobsSymbol, reason);
    if (make == nullptr) {
        failPrinting(QStringLiteral("印刷機能（%1）を読み込めませんでした（%2）。Velmora Label "
                                    "Editor をインストールし直してから、")
                         .arg(QDir::toNativeSeparators(path), reason) +
                     printAgain());
    }
    // Reached only with an entry point, as failPrinting() does not return. The cast is unchecked,
    // so the module's function must have exactly the MakePrintJobs signature.
    return std::unique_ptr<platform::print::PrintJobs>(
        reinterpret_cast<platform::print::MakePrintJobs>(make)());
}

QString describeJobError(const JobError& error) {
    switch (error.kind) {
    case JobError::Kind::NoPrinter:
    case JobError::Kind::Unreachable:
        return QStringLiteral(
                   "使用できるプリンターが見つかりません。プリンターを追加して既定のプリンターに"
                   "設定し（印刷サービスが動いていることも確認してください）、") +
               printAgain();
    // Here the detail lists the printers: "A, B" is shown as "A、B". The copy is needed because
    // replace() changes the string in place and the error is const.
    case JobError::Kind::NoDefault:
        return QStringLiteral("既定のプリンターが設定されていません。プリンター（%1）のいずれかを"
                              "既定のプリンターに設定してから、")
                   .arg(QString(error.detail).replace(QStringLiteral(", "), QStringLiteral("、"))) +
               printAgain();
    case JobError::Kind::UnknownQueue:
        return QStringLiteral(
                   "プリンター「%1」が見つかりません%2。プリンターの設定を確認してから、")
                   .arg(error.queue, inBrackets(error.detail)) +
               printAgain();
    case JobError::Kind::NotAccepting:
    case JobError::Kind::Refused:
        return QStringLiteral("プリンター「%1」が印刷ジョブを受け付けませんでした%2。"
                              "プリンターが印刷を受け付ける状態か確認してから、")
                   .arg(error.queue, inBrackets(error.detail)) +
               printAgain();
    // These share the message after the switch, which also serves a kind that has no case of its
    // own.
    case JobError::Kind::Lost:
    case JobError::Kind::Interrupted:
        break;
    }
    return QStringLiteral("プリンター「%1」への送信が途中で途切れたため、印刷ジョブを取り消しました"
                          "%2。")
               .arg(error.queue, inBrackets(error.detail)) +
           printAgain();
}

void failPrinting(const QString& description) {
    throw platform::Failure(platform::Failure::Printer, description);
}

} // namespace label
