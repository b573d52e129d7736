/*
 * Checks a document of labels and draws it as a PDF through SheetWriter, either into a given
 * device or into a file. documentProblem() is the gate for both ways: the page arithmetic and the
 * placing loop rely on what it has ruled out. Places count from 1 and include used ones, while
 * background numbers and the pages of placeOf() count from 0. A document with composed labels
 * ignores its single label and its number of copies.
 */
#include "label/printer/sheet_document.h"

#include "label/render/label_layout.h"
#include "label/sheet/sheet_writer.h"
#include "platform/base/failure.h"
#include "platform/base/saved_file.h"

#include <QBuffer>

#include <algorithm>
#include <map>

namespace label {

namespace {

qint64 placesPerPage(const SheetRequest& request) {
    return static_cast<qint64>(pageCells(request).size());
}

// The binary search needs `skipped` in ascending order; in another order a skipped place could
// pass for a free one.
bool isUsed(const SheetRequest& request, int place) {
    return place < request.first ||
           std::binary_search(request.skipped.begin(), request.skipped.end(), place);
}

// The places of the first page a run fills, from `first` on and past the skipped ones.
qint64 freeOnFirstPage(const SheetRequest& request, qint64 places) {
    // With 12 places, `first` 3 and place 5 skipped, places 1, 2 and 5 are used and 9 are free.
    qint64 free = 0;
    for (int place = 1; place <= places; ++place) {
        free += isUsed(request, place) ? 0 : 1;
    }
    return free;
}

std::optional<QString> labelProblem(const DrawnLabel& label) {
    if (label.background < 0 || label.background >= backgroundCount) {
        return QStringLiteral("ラベルの背景（%1 番）がありません。背景を選び直して「更新」を押して"
                              "から、もう一度試してください。")
            .arg(label.background + 1);
    }
    return std::nullopt;
}

// Reports the first problem in the order of the list. Two labels on one place must be refused
// here, because the map used for drawing would silently keep just one of them.
std::optional<QString> composedProblem(const SheetDocument& document, qint64 places) {
    std::vector<int> taken;
    for (const auto& [place, label] : document.composed) {
        if (place < 1 || place > places) {
            return QStringLiteral("シートの %1 番の位置はこの用紙にありません（1〜%2 番）。その"
                                  "ラベルをシートから外してください。")
                .arg(place)
                .arg(places);
        }
        if (isUsed(document.request, place)) {
            return QStringLiteral("シートの %1 番の位置は使用済みです。ラベルを空いている位置に"
                                  "置き直すか、その位置を未使用に戻してください。")
                .arg(place);
        }
        if (std::find(taken.begin(), taken.end(), place) != taken.end()) {
            return QStringLiteral("シートの %1 番の位置に二つのラベルがあります。どちらかを外して"
                                  "ください。")
                .arg(place);
        }
        taken.push_back(place);
        if (std::optional<QString> problem = labelProblem(label)) {
            return problem;
        }
    }
    return std::nullopt;
}

// The pages of the whole run, for a document whose request lays out.
int runPages(const SheetDocument& document, qint64 places) {
    if (!document.composed.empty()) {
        return 1;
    }
    // The last copy has index copies - 1. With 9 free places on the first page, 12 on later ones
    // and 30 copies, index 29 falls on page 2 counted from 0, so the run takes 3 pages.
    const SheetPlace last = placeOf(document.request, places, document.request.copies - 1);
    return static_cast<int>(last.page + 1);
}

// The request of the chosen page alone: as many copies as fall on it, on the same places.
SheetRequest onlyPageOf(const SheetDocument& document, qint64 places) {
    SheetRequest request = document.request;
    const qint64 first = std::min<qint64>(request.copies, freeOnFirstPage(request, places));
    if (document.onlyPage == 1) {
        request.copies = static_cast<int>(first);
        return request;
    }
    // Copies on the pages before the chosen one. In a run of 30 with 9 on the first page and 12
    // places, page 3 has 9 + 12 = 21 before it and gets min(12, 9) = 9. A page beyond the run
    // would give no positive number, so `onlyPage` must have been checked.
    const qint64 before = first + (document.onlyPage - 2) * places;
    request.copies = static_cast<int>(std::min(places, request.copies - before));
    request.first = 1;
    request.skipped.clear();
    return request;
}

[[noreturn]] void refuse(const QString& problem) {
    throw platform::Failure(platform::Failure::InvalidArgument, problem);
}

} // namespace

std::optional<QString> documentProblem(const SheetDocument& document) {
    // Must come first: the places and pages below are counted from this request.
    if (const std::optional<QString> problem = requestProblem(document.request)) {
        return QStringLiteral("この用紙にはラベルを並べられません（%1）。用紙か使用済みの位置を"
                              "選び直してください。")
            .arg(*problem);
    }
    const qint64 places = placesPerPage(document.request);
    if (!document.composed.empty()) {
        if (std::optional<QString> problem = composedProblem(document, places)) {
            return problem;
        }
    } else if (std::optional<QString> problem = labelProblem(document.label)) {
        return problem;
    }
    const int pages = runPages(document, places);
    // A composed sheet has one page, so it accepts just 0 and 1 here.
    if (document.onlyPage < 0 || document.onlyPage > pages) {
        return QStringLiteral("%1 ページ目はありません。印刷し直すページを 1〜%2 から選んで"
                              "ください。")
            .arg(document.onlyPage)
            .arg(pages);
    }
    return std::nullopt;
}

// The single label's background is not checked, since it does not affect the count; `onlyPage` is
// not looked at either.
int documentPages(const SheetDocument& document) {
    if (requestProblem(document.request)) {
        return 0;
    }
    const qint64 places = placesPerPage(document.request);
    if (!document.composed.empty() && composedProblem(document, places)) {
        return 0;
    }
    return runPages(document, places);
}

bool writeSheetDocument(const SheetDocument& document, QIODevice& sink) {
    if (const std::optional<QString> problem = documentProblem(document)) {
        refuse(*problem);
    }
    const qint64 places = placesPerPage(document.request);
    if (document.composed.empty()) {
        SheetRequest request =
            document.onlyPage == 0 ? document.request : onlyPageOf(document, places);
        // Collated copies of one label take the same places as copies one after another.
        request.collate = false;
        SheetWriter writer(request, document.title, sink);
        writer.add(document.label.background, document.label.texts);
        return writer.finish();
    }
    SheetRequest request = document.request;
    // Each composed label is drawn once, whatever number the document's request carries.
    request.copies = 1;
    request.collate = false;
    // Sorts the labels by place, as `composed` may hold them in any order.
    const std::map<int, DrawnLabel> byPlace(document.composed.begin(), document.composed.end());
    SheetWriter writer(request, document.title, sink);
    // The writer fills the free places in order; an empty one is stepped over.
    for (int place = 1; place <= byPlace.rbegin()->first; ++place) {
        // No skip() for a used place: the writer has the same request and passes over it itself,
        // so a skip would push the following labels one place on. With `first` 2, place 4 skipped
        // and labels at 3 and 5, the calls are skip, add, add.
        if (isUsed(request, place)) {
            continue;
        }
        if (const auto found = byPlace.find(place); found != byPlace.end()) {
            writer.add(found->second.background, found->second.texts);
        } else {
            writer.skip();
        }
    }
    return writer.finish();
}

void saveSheetDocument(const SheetDocument& document, const QString& path) {
    // Checked before saveFile() is entered, so a document that cannot be drawn never gets as far
    // as the file.
    if (const std::optional<QString> problem = documentProblem(document)) {
        refuse(*problem);
    }
    platform::saveFile(path, [&document, &path] {
        // The whole PDF is built in memory and handed over as the file's contents. The sink is
        // this buffer, hence the advice about free memory when it refuses bytes.
        QByteArray pdf;
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        if (!writeSheetDocument(document, buffer)) {
            platform::saveFailed(path, QStringLiteral("PDF を作成できませんでした。空きメモリーを"
                                                      "確認してから、もう一度保存してください。"));
        }
        return pdf;
    });
}

} // namespace label
