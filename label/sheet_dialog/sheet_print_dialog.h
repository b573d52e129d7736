#pragma once

#include "label/printer/sheet_document.h"
#include "label/printer/sheet_jobs.h"
#include "label/render/drawn_label.h"
#include "label/sheet_dialog/sheet_settings.h"
#include "label/stock/template_catalogue.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QSpinBox;

namespace label {

class PlacesModel;
class PlacesView;
class StockFilterModel;
class StockListModel;
struct StockChoice;

// What the dialog is given by the window that opens it.
struct SheetDialogSetup {
    std::function<DrawnLabel()> shownLabel; // the label the window shows now
    std::unique_ptr<SheetJobs> jobs;
    QString settingsFile = SheetSettings::standardFile();
    stock::CataloguePlaces catalogue = stock::CataloguePlaces::standard();
    // Asked before printing on a queue whose paper is not the stock's; true to print anyway.
    std::function<bool(const QString& warning, QWidget* parent)> goOnDespite;
};

// Printing the window's label on a sheet of stock: the stock, the page's places and which of
// them are used, copies or a composed sheet of different labels, the printer. It does not block
// the window that opened it, and closes with it.
class SheetPrintDialog final : public QDialog {
    Q_OBJECT

public:
    SheetPrintDialog(SheetDialogSetup setup, QWidget* parent);
    ~SheetPrintDialog() override;

    // Shows the dialog in front, with the print server's queues read again.
    void reopen();

    // The document 「印刷」 and 「PDF に保存...」 would make now.
    SheetDocument document() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void build();
    void chooseStock(int sourceRow);
    void chooseFirstMatch();
    // The chosen stock current and in sight in the list, when the search leaves it there.
    void showChosenInList();
    void readQueues();
    void showPlaces(const SheetPlaces& places);
    void keep(const SheetPlaces& places);
    void refreshCounts();

    void startAt(int first);
    void addShownLabel();
    void removePlaced();
    void freshSheet();
    void print();
    void saveAsPdf();
    void afterPrinted(const SheetDocument& printed);
    void warn(const QString& text);

    const StockChoice* chosen() const;

    SheetDialogSetup setup_;
    SheetSettings settings_;
    StockListModel* stock_ = nullptr;
    StockFilterModel* filter_ = nullptr;
    PlacesModel* places_ = nullptr;
    int chosenRow_ = -1;

    QLineEdit* search_ = nullptr;
    QListView* stockList_ = nullptr;
    QLabel* catalogueNote_ = nullptr;
    QLabel* chosenLine_ = nullptr;
    PlacesView* preview_ = nullptr;
    QSpinBox* first_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* fresh_ = nullptr;
    QSpinBox* copies_ = nullptr;
    QLabel* sheets_ = nullptr;
    QSpinBox* onlyPage_ = nullptr;
    QCheckBox* corners_ = nullptr;
    QComboBox* printers_ = nullptr;
    QLabel* printerNote_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* pdf_ = nullptr;
    QPushButton* close_ = nullptr;
};

} // namespace label
