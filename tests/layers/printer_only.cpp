// A program on the editor's printer alone, linked with every library it brings, so that its
// DT_NEEDED entries show that drawing and sending a page needs no widget, print support or
// print-server library: those come with the print module, loaded when something is printed.
#include "label/printer/sheet_printer.h"
#include "platform/print/module_loader.h"

#include <QGuiApplication>

int main(int argc, char** argv) {
    const QGuiApplication app(argc, argv);
    const label::SheetPrinter printer(platform::installedPrintModulePath());
    return 0;
}
