/*
 * Runs the sheet dialog: a stock picked from a searchable list, the places of its page in a
 * preview, and the figures of the run, from which document() builds what is printed or saved. The
 * places model holds the places in hand. An edit goes through keep(), which shows it by way of
 * showPlaces() and then stores it under the stock's key; refreshCounts() brings the dependent
 * controls into line. chosenRow_ counts rows of the full stock list, so an index of the filtered
 * list has to be mapped before the two are compared.
 */
#include "label/sheet_dialog/sheet_print_dialog.h"

#include "label/sheet_dialog/places_model.h"
#include "label/sheet_dialog/places_view.h"
#include "label/sheet_dialog/stock_list_model.h"

#include "platform/base/failure.h"
#include "platform/window/focus_return.h"
#include "platform/window/runtime.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <utility>

namespace label {

namespace {

QString defaultStock() {
    return QStringLiteral("paper:A4");
}

bool askToGoOn(const QString& warning, QWidget* parent) {
    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
                    warning + QStringLiteral("\n\nこのまま印刷しますか？"), QMessageBox::NoButton,
                    parent);
    QPushButton* go = box.addButton(QStringLiteral("印刷する"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("やめる"), QMessageBox::RejectRole);
    box.exec();
    // Compares with the one button that means yes, so leaving the box by Escape counts as no.
    return box.clickedButton() == go;
}

// A control a screen reader and the tests find by the name the user sees.
template <class Control> Control* named(Control* control, const QString& name) {
    control->setAccessibleName(name);
    control->setObjectName(name);
    return control;
}

QPushButton* button(const QString& caption) {
    auto* made = named(new QPushButton(caption), caption);
    // Enter in the stock's search box chooses a stock; it must never press a button.
    made->setAutoDefault(false);
    return made;
}

QLabel* caption(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text);
    // The letter after & in the caption becomes a shortcut that moves the keyboard to the buddy.
    label->setBuddy(buddy);
    return label;
}

} // namespace

SheetPrintDialog::SheetPrintDialog(SheetDialogSetup setup, QWidget* parent)
    : QDialog(parent), setup_(std::move(setup)), settings_(setup_.settingsFile) {
    // print() calls goOnDespite without testing it, so a question has to be in place from here on.
    if (!setup_.goOnDespite) {
        setup_.goOnDespite = askToGoOn;
    }
    setWindowTitle(QStringLiteral("シートに印刷"));
    setObjectName(QStringLiteral("SheetPrintDialog"));
    setModal(false);
    const stock::TemplateCatalogue catalogue(setup_.catalogue);
    // The models have to exist before build(), which hands them to the views and connects to the
    // selection models that result.
    stock_ = new StockListModel(stockChoices(catalogue), this);
    filter_ = new StockFilterModel(this);
    filter_->setSourceModel(stock_);
    places_ = new PlacesModel(this);
    build();
    resize(sizeHint().expandedTo(QSize(960, 540)));
    catalogueNote_->setVisible(!catalogueInstalled(setup_.catalogue));
    if (parent != nullptr) {
        // Watches the top-level window, as the parent itself may be a widget inside it;
        // eventFilter() closes the dialog along with it.
        parent->window()->installEventFilter(this);
    }
    // The stock stored last may no longer be in the list; its row is then negative and the default
    // paper is taken. If that is missing too, chooseStock() ignores the negative row and no stock
    // is chosen.
    const int kept = stock_->rowOf(settings_.stock());
    chooseStock(kept >= 0 ? kept : stock_->rowOf(defaultStock()));
}

SheetPrintDialog::~SheetPrintDialog() = default;

// Creates the controls column by column, lays them out and connects them last. The views get their
// models before the connections are made, since setModel() replaces the selection model that two
// of the connections listen to.
void SheetPrintDialog::build() {
    search_ = named(new QLineEdit, QStringLiteral("用紙"));
    search_->setPlaceholderText(QStringLiteral("品番や種類で探す（例: L7160、5160、名刺）"));
    search_->setClearButtonEnabled(true);
    stockList_ = named(new QListView, QStringLiteral("用紙の一覧"));
    stockList_->setModel(filter_);
    // Lets the view measure one row and take the others to be alike, which keeps a long catalogue
    // quick to lay out.
    stockList_->setUniformItemSizes(true);
    stockList_->setMinimumWidth(360);
    catalogueNote_ = new QLabel(QStringLiteral(
        "市販のラベル用紙のカタログがインストールされていないため、標準の用紙とお使いの"
        "テンプレートだけを表示しています。市販の用紙を選ぶには glabels-data "
        "パッケージをインストールしてください。"));
    catalogueNote_->setWordWrap(true);
    auto* stockColumn = new QVBoxLayout;
    stockColumn->addWidget(caption(QStringLiteral("用紙(&S):"), search_));
    stockColumn->addWidget(search_);
    stockColumn->addWidget(stockList_, 1);
    stockColumn->addWidget(catalogueNote_);

    preview_ = named(new PlacesView, QStringLiteral("プレビュー"));
    preview_->setPlaces(places_);
    preview_->setAccessibleDescription(
        QStringLiteral("矢印キーで位置を選び、スペースキーで使用済みと空きを切り替えます。"
                       "Delete キーで追加したラベルを外します。"));
    chosenLine_ = new QLabel;
    chosenLine_->setWordWrap(true);
    first_ = named(new QSpinBox, QStringLiteral("開始位置"));
    first_->setMinimum(1);
    add_ = button(QStringLiteral("シートに追加"));
    remove_ = button(QStringLiteral("外す"));
    fresh_ = button(QStringLiteral("新しいシート"));
    auto* firstRow = new QHBoxLayout;
    firstRow->addWidget(caption(QStringLiteral("開始位置(&F):"), first_));
    firstRow->addWidget(first_);
    firstRow->addStretch();
    firstRow->addWidget(fresh_);
    auto* composeRow = new QHBoxLayout;
    composeRow->addWidget(add_);
    composeRow->addWidget(remove_);
    composeRow->addStretch();
    auto* previewColumn = new QVBoxLayout;
    previewColumn->addWidget(caption(QStringLiteral("プレビュー(&V):"), preview_));
    previewColumn->addWidget(preview_, 1);
    previewColumn->addWidget(chosenLine_);
    previewColumn->addLayout(firstRow);
    previewColumn->addLayout(composeRow);

    copies_ = named(new QSpinBox, QStringLiteral("部数"));
    copies_->setRange(1, mostCopies);
    sheets_ = new QLabel;
    onlyPage_ = named(new QSpinBox, QStringLiteral("印刷し直すページ"));
    // The special text replaces the lowest value, so 0 reads as all pages. document() passes that
    // 0 on, and afterPrinted() takes it for a whole run.
    onlyPage_->setSpecialValueText(QStringLiteral("すべて"));
    onlyPage_->setRange(0, 1);
    corners_ = named(new QCheckBox(QStringLiteral("角を黒く印刷")), QStringLiteral("角を黒く印刷"));
    printers_ = named(new QComboBox, QStringLiteral("プリンター"));
    printerNote_ = new QLabel;
    printerNote_->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow(caption(QStringLiteral("部数(&C):"), copies_), copies_);
    form->addRow(QString(), sheets_);
    form->addRow(caption(QStringLiteral("印刷し直すページ(&G):"), onlyPage_), onlyPage_);
    form->addRow(QString(), corners_);
    form->addRow(caption(QStringLiteral("プリンター(&P):"), printers_), printers_);
    form->addRow(QString(), printerNote_);
    auto* printColumn = new QVBoxLayout;
    printColumn->addLayout(form);
    printColumn->addStretch();

    print_ = button(QStringLiteral("印刷"));
    pdf_ = button(QStringLiteral("PDF に保存..."));
    close_ = button(QStringLiteral("閉じる"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(print_);
    buttons->addWidget(pdf_);
    buttons->addWidget(close_);

    auto* columns = new QHBoxLayout;
    columns->addLayout(stockColumn, 3);
    columns->addLayout(previewColumn, 3);
    columns->addLayout(printColumn, 2);
    auto* whole = new QVBoxLayout(this);
    whole->addLayout(columns, 1);
    whole->addLayout(buttons);

    // Reading order, as the columns stand.
    const std::array<QWidget*, 14> order{search_,   stockList_, preview_, first_,    fresh_,
                                         add_,      remove_,    copies_,  onlyPage_, corners_,
                                         printers_, print_,     pdf_,     close_};
    // Each call links one control to the one after it, so the array has to stay in the order of
    // the wanted tab chain.
    for (std::size_t i = 1; i < order.size(); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }

    connect(search_, &QLineEdit::textChanged, this, [this](const QString& query) {
        // A new query can drop the chosen stock from the list or bring it back, so its mark is set
        // again afterwards.
        filter_->setQuery(query);
        showChosenInList();
    });
    connect(search_, &QLineEdit::returnPressed, this, &SheetPrintDialog::chooseFirstMatch);
    connect(stockList_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // Only the user's own move in the list chooses: rows leaving it as the search
                // narrows move its current row too.
                if (current.isValid() && stockList_->hasFocus()) {
                    chooseStock(filter_->mapToSource(current).row());
                }
            });
    // The model has already changed when this arrives; keep() is still needed to move the start
    // position, refresh the counts and store the places.
    connect(places_, &PlacesModel::placesEdited, this, [this] { keep(places_->places()); });
    connect(preview_, &PlacesView::removeRequested, this, &SheetPrintDialog::removePlaced);
    // Whether a label can be removed depends on the current place, so the button is brought up to
    // date at each move.
    connect(preview_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { refreshCounts(); });
    connect(first_, &QSpinBox::valueChanged, this, &SheetPrintDialog::startAt);
    connect(copies_, &QSpinBox::valueChanged, this, [this] { refreshCounts(); });
    connect(add_, &QPushButton::clicked, this, &SheetPrintDialog::addShownLabel);
    connect(remove_, &QPushButton::clicked, this, &SheetPrintDialog::removePlaced);
    connect(fresh_, &QPushButton::clicked, this, &SheetPrintDialog::freshSheet);
    connect(print_, &QPushButton::clicked, this, &SheetPrintDialog::print);
    connect(pdf_, &QPushButton::clicked, this, &SheetPrintDialog::saveAsPdf);
    connect(close_, &QPushButton::clicked, this, &QDialog::close);
}

// Null as long as no stock is chosen, which keep() and document() test for.
const StockChoice* SheetPrintDialog::chosen() const {
    return chosenRow_ >= 0 ? &stock_->choice(chosenRow_) : nullptr;
}

void SheetPrintDialog::chooseStock(int sourceRow) {
    // The row already chosen is turned away as well: it would read the stored places again for
    // nothing.
    if (sourceRow < 0 || sourceRow >= stock_->rowCount() || sourceRow == chosenRow_) {
        return;
    }
    // Set before the list is touched: showChosenInList() may move the list's current row, whose
    // signal can lead back here and then has to find the row already chosen.
    chosenRow_ = sourceRow;
    const StockChoice& choice = stock_->choice(sourceRow);
    chosenLine_->setText(choiceLine(choice));
    // Each stock has its own stored places, so changing to another and back does not mix up two
    // half-used sheets.
    places_->setSheet(choice.request, settings_.places(choice.key, choice.perPage));
    showChosenInList();
    // Opening the dialog on the stock last chosen writes nothing.
    try {
        // Failing to store the choice is reported but does not undo it; the stock stays chosen in
        // the dialog.
        if (settings_.stock() != choice.key) {
            settings_.setStock(choice.key);
        }
    } catch (const platform::Failure& failure) {
        warn(failure.description());
    }
    // Takes the places back from the model, because setSheet() has set their count from the cells.
    // showPlaces() rather than keep(), since the user has not edited them.
    showPlaces(places_->places());
}

void SheetPrintDialog::showChosenInList() {
    // Invalid when the search has filtered the chosen stock out, or when none is chosen yet.
    const QModelIndex shown = filter_->mapFromSource(stock_->index(chosenRow_));
    if (shown.isValid()) {
        stockList_->setCurrentIndex(shown);
        stockList_->scrollTo(shown);
    } else {
        // Else the proxy leaves another row current, which would look chosen.
        stockList_->selectionModel()->clear();
    }
}

void SheetPrintDialog::chooseFirstMatch() {
    if (filter_->rowCount() == 0) {
        // With a catalogue the empty list says enough; without one, the stock searched for
        // may well exist, so the user is told where it would come from.
        if (catalogueNote_->isVisibleTo(this)) {
            warn(QStringLiteral("「%1」に合う用紙はありません。市販のラベル用紙のカタログが"
                                "インストールされていないためです。glabels-data パッケージを"
                                "インストールしてから、もう一度「シートに印刷...」を開いて"
                                "ください。")
                     .arg(search_->text().simplified()));
        }
        return;
    }
    const QModelIndex first = filter_->index(0, 0);
    stockList_->setCurrentIndex(first);
    // Called outright, because the keyboard is in the search box at this point and the list's own
    // signal chooses only while the list has focus. Should both happen, the second call finds the
    // row already chosen.
    chooseStock(filter_->mapToSource(first).row());
}

// Reads the printers and the shown label anew, as both may have changed since the dialog was last
// open.
void SheetPrintDialog::reopen() {
    readQueues();
    refreshCounts();
    show();
    raise();
    activateWindow();
}

void SheetPrintDialog::readQueues() {
    printers_->clear();
    printerNote_->clear();
    // The printer list then stays empty, and print() stops at its check of the current printer
    // before it would use the missing jobs object.
    if (!setup_.jobs) {
        return;
    }
    try {
        const SheetJobs::Queues queues = setup_.jobs->queues();
        printers_->addItems(queues.names);
        // indexOf() gives -1 when the default printer is not among the names; the first one is
        // then selected.
        printers_->setCurrentIndex(std::max<int>(0, queues.names.indexOf(queues.defaultName)));
        if (queues.names.isEmpty()) {
            printerNote_->setText(QStringLiteral(
                "プリンターが見つかりません。プリンターを接続して設定してください。"));
        }
    } catch (const platform::Failure& failure) {
        // The note stays beside the printer list, and print() repeats it when the user tries to
        // print without a printer.
        printerNote_->setText(failure.description());
    }
}

void SheetPrintDialog::showPlaces(const SheetPlaces& places) {
    places_->setPlaces(places);
    // Without the blocker the new value would reach startAt(), which rewrites the marks. With
    // places 1 and 3 used the box is set to 2, and startAt(2) would leave just place 1 used.
    const QSignalBlocker quiet(first_);
    // The maximum goes first, or the range of the stock before could cut the new value short. A
    // full page has no first free place and shows 1.
    first_->setMaximum(std::max(places.count, 1));
    first_->setValue(std::max(firstFree(places), 1));
    refreshCounts();
}

// Shows the places first and stores them second, so that after a failed write the user's edit
// still holds in the open dialog.
void SheetPrintDialog::keep(const SheetPlaces& places) {
    showPlaces(places);
    if (const StockChoice* choice = chosen()) {
        try {
            settings_.setPlaces(choice->key, places);
        } catch (const platform::Failure& failure) {
            warn(failure.description());
        }
    }
}

// Runs after changes to places, copies or the current place. It hands the shown label to the model
// first, so that the preview matches the figures.
void SheetPrintDialog::refreshCounts() {
    const bool composing = !places_->places().composed.empty();
    if (setup_.shownLabel) {
        places_->setCopies(setup_.shownLabel(), copies_->value());
    }
    // A composed sheet prints each of its labels once, so the number of copies has no say while
    // there is one.
    copies_->setEnabled(!composing);
    // Counts the pages of the same document that print() would send, so the figure follows the
    // same choices as the run.
    const int pages = documentPages(document());
    sheets_->setText(composing ? QStringLiteral("追加したラベル %1 枚、用紙 %2 枚")
                                     .arg(places_->places().composed.size())
                                     .arg(pages)
                               : QStringLiteral("用紙 %1 枚").arg(pages));
    // Lowering the maximum pulls the chosen page down with it: page 3 becomes 2 when the run
    // shrinks to two pages. The floor of 1 leaves the box usable when there are no pages.
    onlyPage_->setMaximum(std::max(pages, 1));
    const QModelIndex current = preview_->currentIndex();
    remove_->setEnabled(current.isValid() && current.data(PlacesModel::ComposedRole).toBool());
}

// Gathers the current state of the controls into a document of its own, which later changes in the
// dialog do not touch. Without a stock it returns a default document.
SheetDocument SheetPrintDialog::document() const {
    SheetDocument document;
    const StockChoice* choice = chosen();
    if (choice == nullptr) {
        return document;
    }
    const SheetPlaces& places = places_->places();
    document.request = choice->request;
    document.request.first = 1;
    // Used places are listed one by one, since a start position could not express a used place
    // that lies between free ones.
    document.request.skipped.assign(places.used.begin(), places.used.end());
    document.request.copies = copies_->value();
    document.request.corners = corners_->isChecked();
    if (setup_.shownLabel) {
        document.label = setup_.shownLabel();
    }
    for (const auto& [place, drawn] : places.composed) {
        document.composed.emplace_back(place, drawn);
    }
    if (!document.composed.empty()) {
        // The disabled copies box keeps its number while a sheet is composed, so that number is
        // overruled here.
        document.request.copies = 1;
    }
    document.onlyPage = onlyPage_->value();
    document.title = QGuiApplication::applicationDisplayName();
    return document;
}

// Rewrites the marks of the whole page, not just those before the position: used places from there
// on become free again.
void SheetPrintDialog::startAt(int first) {
    keep(startingAt(places_->places(), first));
}

void SheetPrintDialog::addShownLabel() {
    if (!setup_.shownLabel) {
        return;
    }
    // withAdded() would return the places unchanged on a full page, and the button would seem dead
    // without this warning.
    if (firstFree(places_->places()) == 0) {
        warn(QStringLiteral("このシートには空いている位置がありません。"
                            "ラベルを外すか、「新しいシート」を押してから追加してください。"));
        return;
    }
    keep(withAdded(places_->places(), setup_.shownLabel()));
}

void SheetPrintDialog::removePlaced() {
    const QModelIndex current = preview_->currentIndex();
    if (!current.isValid()) {
        return;
    }
    SheetPlaces places = places_->places();
    // Places count from 1 and rows from 0. The Delete key arrives here even while the button is
    // disabled, so a place without a composed label has to pass without effect, and then nothing
    // is stored.
    if (places.composed.erase(current.row() + 1) != 0) {
        keep(places);
    }
}

void SheetPrintDialog::freshSheet() {
    SheetPlaces fresh;
    // The count belongs to the stock and is carried over; used marks and composed labels are both
    // dropped.
    fresh.count = places_->places().count;
    keep(fresh);
}

void SheetPrintDialog::print() {
    if (printers_->currentIndex() < 0) {
        warn(QStringLiteral("印刷できるプリンターがありません。%1\n"
                            "プリンターを接続して設定してから、もう一度「シートに印刷...」を"
                            "開いてください。")
                 .arg(printerNote_->text()));
        return;
    }
    // Taken once, so that the paper warning, the print and the marking of places afterwards all go
    // by the same document.
    const SheetDocument printed = document();
    const QString queue = printers_->currentText();
    try {
        // Asked before anything is sent, so that a refusal leaves both the printer and the places
        // untouched.
        if (const QString warning = setup_.jobs->paperWarning(queue, printed.request);
            !warning.isEmpty() && !setup_.goOnDespite(warning, this)) {
            return;
        }
        // Places are marked used on a result above zero; otherwise the sheet in hand stays as it
        // was.
        if (setup_.jobs->print(queue, printed) > 0) {
            afterPrinted(printed);
        }
        // A stopped queue keeps the job: the user should know why nothing comes out.
        if (const QString notice = setup_.jobs->takeNotice(); !notice.isEmpty()) {
            platform::Runtime::instance().messageBox().show(notice, this);
        }
    } catch (const platform::Failure& failure) {
        warn(failure.description());
    }
}

void SheetPrintDialog::afterPrinted(const SheetDocument& printed) {
    // A page printed again stands for one that jammed: the sheet in hand is as the run left it.
    if (printed.onlyPage != 0) {
        return;
    }
    SheetPlaces places = places_->places();
    if (!printed.composed.empty()) {
        places = afterComposedPrint(std::move(places));
    } else {
        // With 10 places, 1 to 4 used, 8 copies fill the 6 free ones and put 2 on a fresh sheet,
        // so places 1 and 2 are used afterwards. The number comes from the printed document and
        // not from the box.
        places.used = usedAfterCopies(places, printed.request.copies);
    }
    keep(places);
}

void SheetPrintDialog::saveAsPdf() {
    const std::optional<QString> path = platform::Runtime::instance().saveDialog().askSaveName(
        this, {QStringLiteral("PDF (*.pdf)")}, QStringLiteral("ラベル.pdf"));
    // No path means that the user cancelled, which needs no message.
    if (!path) {
        return;
    }
    try {
        // Leaves the places as they are: no labels have been used up, and the same sheet can still
        // be printed afterwards.
        saveSheetDocument(document(), *path);
    } catch (const platform::Failure& failure) {
        warn(failure.description());
    }
}

void SheetPrintDialog::warn(const QString& text) {
    platform::Runtime::instance().messageBox().showWarning(text, this);
}

// Without a window manager nothing gives the keyboard back to the window the dialog was opened
// from, and no control would take keys any more.
void SheetPrintDialog::hideEvent(QHideEvent* event) {
    // The base class finishes hiding first, and the keyboard is handed back after that.
    QDialog::hideEvent(event);
    platform::returnFocusTo(parentWidget());
}

bool SheetPrintDialog::eventFilter(QObject* watched, QEvent* event) {
    // Closing the window that opened it hides it; minimising is a hide the system sends.
    if (event->type() == QEvent::Hide && !event->spontaneous()) {
        close();
    }
    // The event is passed on and not consumed, so the watched window still handles its own hiding.
    return QDialog::eventFilter(watched, event);
}

} // namespace label
