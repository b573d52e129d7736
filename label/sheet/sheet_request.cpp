/*
 * Checks a sheet request, lists the cells of its page in reading order, and turns the running
 * number of a label place into a page and a cell. requestProblem() has to accept a request first:
 * pageCells() and placeOf() check nothing themselves and lean on its limits and on the skipped
 * positions being in order. The cell index that placeOf() gives counts in the order pageCells()
 * sorts, so the two must agree on what a position means. Nothing is kept between calls; each
 * result follows from the request alone.
 */
#include "label/sheet/sheet_request.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>

namespace label {

namespace {

bool isLength(double value) {
    return value >= 0 && value <= largestLength; // false for NaN too
}

// Zero is a valid length for a margin or a corner but not for a side, so both sides must also be
// above it.
bool isSize(QSizeF size) {
    return isLength(size.width()) && isLength(size.height()) && size.width() > 0 &&
           size.height() > 0;
}

// `what` is the untranslated source text, marked with QT_TRANSLATE_NOOP where it is passed so that
// the translation tools find it; it is looked up here and then put into the sentence.
QString lengthProblem(const char* what) {
    return QCoreApplication::translate("SheetRequest",
                                       "the %1 of a sheet layout must lie between 0 and %2 mm")
        .arg(QCoreApplication::translate("SheetRequest", what))
        .arg(largestLength);
}

std::optional<QString> gridProblem(const SheetGrid& grid) {
    if (grid.columns < 1 || grid.rows < 1 || grid.columns > mostCellsPerPage ||
        grid.rows > mostCellsPerPage) {
        return QCoreApplication::translate(
                   "SheetRequest",
                   "a sheet layout needs from 1 to %1 columns and rows, not %2 x %3")
            .arg(mostCellsPerPage)
            .arg(grid.columns)
            .arg(grid.rows);
    }
    if (!isLength(grid.origin.x()) || !isLength(grid.origin.y())) {
        return lengthProblem(QT_TRANSLATE_NOOP("SheetRequest", "first cell's corner"));
    }
    if (!isLength(grid.pitch.width()) || !isLength(grid.pitch.height())) {
        return lengthProblem(QT_TRANSLATE_NOOP("SheetRequest", "pitch"));
    }
    if (!isSize(grid.cell)) {
        return lengthProblem(QT_TRANSLATE_NOOP("SheetRequest", "cell size"));
    }
    // The margin is taken off both sides, so twice its width must stay below each side: a cell 20
    // mm high is refused at a margin of 10, which leaves nothing, and accepted at 9.9.
    if (!isLength(grid.markupMargin) || 2 * grid.markupMargin >= grid.cell.width() ||
        2 * grid.markupMargin >= grid.cell.height()) {
        return QCoreApplication::translate(
            "SheetRequest", "the markup margin of a sheet layout leaves no room for the label");
    }
    return std::nullopt;
}

// The sum is 64-bit because it is taken before the page's total is checked: 10000 grids of 10000 x
// 10000 cells, each within its own limits, come to 10^12.
qint64 cellsOf(const SheetRequest& request) {
    qint64 cells = 0;
    for (const SheetGrid& grid : request.layouts) {
        cells += grid.cells();
    }
    return cells;
}

// The skipped positions that lie at or after `first`: those the run has to step over.
qint64 skippedFromFirst(const SheetRequest& request) {
    // The binary search needs the positions ascending. With 2, 5 and 7 skipped and `first` at 5,
    // two remain to be stepped over.
    return request.skipped.end() -
           std::lower_bound(request.skipped.begin(), request.skipped.end(), request.first);
}

std::optional<QString> skipProblem(const SheetRequest& request, qint64 cells) {
    for (std::size_t i = 0; i < request.skipped.size(); ++i) {
        const int place = request.skipped[i];
        // Comparing with the position before refuses duplicates as well as a wrong order, and has
        // to be done before the binary search below relies on that order.
        if (place < 1 || place > cells || (i > 0 && place <= request.skipped[i - 1])) {
            return QCoreApplication::translate(
                       "SheetRequest",
                       "the skipped places must be from 1 to %1, the labels a page, each once "
                       "and in order")
                .arg(cells);
        }
    }
    // Of 10 cells with `first` at 8, three are left; skipping 8, 9 and 10 leaves 0, and the
    // request is refused.
    if (cells - (request.first - 1) - skippedFromFirst(request) < 1) {
        return QCoreApplication::translate("SheetRequest",
                                           "the first sheet has no free place left for a label");
    }
    return std::nullopt;
}

} // namespace

SheetRequest onePlaceAPage(QSizeF page, const QRectF& place) {
    SheetRequest request;
    request.page = page;
    SheetGrid grid;
    grid.columns = 1;
    grid.rows = 1;
    grid.origin = place.topLeft();
    grid.pitch = place.size();
    grid.cell = place.size();
    // With a single cell the pitch never moves anything; it is set to the cell's size so that it
    // is a valid length.
    request.layouts = {grid};
    request.mayTurn = false;
    return request;
}

std::optional<QString> requestProblem(const SheetRequest& request) {
    if (!isSize(request.page)) {
        return lengthProblem(QT_TRANSLATE_NOOP("SheetRequest", "page size"));
    }
    if (request.layouts.empty()) {
        return QCoreApplication::translate("SheetRequest", "a sheet needs at least one layout");
    }
    // Every grid within limits first, so that the sum below stays small.
    if (request.layouts.size() > static_cast<std::size_t>(mostCellsPerPage)) {
        return QCoreApplication::translate("SheetRequest", "a sheet holds at most %1 labels a page")
            .arg(mostCellsPerPage);
    }
    for (const SheetGrid& grid : request.layouts) {
        if (std::optional<QString> problem = gridProblem(grid)) {
            return problem;
        }
    }
    const qint64 cells = cellsOf(request);
    if (cells > mostCellsPerPage) {
        return QCoreApplication::translate("SheetRequest",
                                           "a sheet holds at most %1 labels a page, not %2")
            .arg(mostCellsPerPage)
            .arg(cells);
    }
    // This comes before the skipped places are checked, since the count of free ones there
    // subtracts `first` from the cells.
    if (request.first < 1 || request.first > cells) {
        return QCoreApplication::translate(
                   "SheetRequest", "the first position must be from 1 to %1, the labels a page")
            .arg(cells);
    }
    if (std::optional<QString> problem = skipProblem(request, cells)) {
        return problem;
    }
    if (request.copies < 1 || request.copies > mostCopies) {
        return QCoreApplication::translate("SheetRequest", "copies must be from 1 to %1")
            .arg(mostCopies);
    }
    // Unlike a length, a shift may go either way. NaN fails both comparisons and is refused too.
    const auto isShift = [](double value) {
        return value >= -largestLength && value <= largestLength;
    };
    if (!isShift(request.offset.x()) || !isShift(request.offset.y())) {
        // One arg() fills both markers, as QString replaces every occurrence of the
        // lowest-numbered one.
        return QCoreApplication::translate("SheetRequest",
                                           "the page offset must lie between -%1 and %1 mm")
            .arg(largestLength);
    }
    return std::nullopt;
}

std::vector<SheetCell> pageCells(const SheetRequest& request) {
    std::vector<SheetCell> cells;
    cells.reserve(static_cast<std::size_t>(cellsOf(request)));
    for (std::size_t layout = 0; layout < request.layouts.size(); ++layout) {
        const SheetGrid& grid = request.layouts[layout];
        for (int row = 0; row < grid.rows; ++row) {
            for (int column = 0; column < grid.columns; ++column) {
                cells.push_back({grid.cellRect(column, row, request.offset), layout, column, row});
            }
        }
    }
    // A user counts places down the sheet, whatever grids the template draws them with: by
    // their tops, then left to right along each row. A row is found from its first top, not by
    // comparing neighbours, so that a slope of tiny steps does not merge rows down the page.
    std::stable_sort(cells.begin(), cells.end(), [](const SheetCell& a, const SheetCell& b) {
        return a.rect.top() < b.rect.top();
    });
    for (auto row = cells.begin(); row != cells.end();) {
        const double top = row->rect.top();
        // The search starts at the row's own first cell, whose difference is 0, so a row holds at
        // least one cell and the loop moves on. Tops of 10.000, 10.008 and 10.016 make two rows:
        // the third is 0.016 from the first.
        const auto end = std::find_if(row, cells.end(), [top](const SheetCell& cell) {
            return cell.rect.top() - top > sameRowMm;
        });
        std::stable_sort(row, end, [](const SheetCell& a, const SheetCell& b) {
            return a.rect.left() < b.rect.left();
        });
        row = end;
    }
    return cells;
}

// Skipped positions count on the first page only; later pages use every cell. With 10 cells,
// `first` at 3 and 4 and 5 skipped, six places are free on the first page, so n = 6 is cell 0 of
// page 1 and n = 17 is cell 1 of page 2.
SheetPlace placeOf(const SheetRequest& request, qint64 cellsPerPage, qint64 n) {
    const qint64 start = request.first - 1;
    const qint64 freeOnFirst = cellsPerPage - start - skippedFromFirst(request);
    if (n >= freeOnFirst) {
        const qint64 later = n - freeOnFirst;
        return {1 + later / cellsPerPage, later % cellsPerPage};
    }
    // The first page: the smallest position with n + 1 free ones from `first` up to it, found
    // by halves, since a long run asks for every one of them.
    const auto freeUpTo = [&](qint64 position) {
        const auto from =
            std::lower_bound(request.skipped.begin(), request.skipped.end(), request.first);
        // `position` counts from 0 and the skipped ones from 1, hence the 1 added.
        const auto to = std::upper_bound(from, request.skipped.end(), position + 1);
        return position - start + 1 - (to - from);
    };
    // n + 1 free cells take at least that many cells, so the answer cannot lie before start + n.
    // In the example above, n = 1 searches cells 3 to 9 and ends at 5, the first cell after the
    // skipped ones.
    qint64 low = start + n;
    qint64 high = cellsPerPage - 1;
    while (low < high) {
        const qint64 middle = low + (high - low) / 2;
        // The count grows only at a free cell, so the smallest position that reaches n + 1 is
        // never a skipped one.
        if (freeUpTo(middle) >= n + 1) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return {0, low};
}

} // namespace label
