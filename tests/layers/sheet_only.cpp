// A program on the sheet library alone, linked with every library that library brings, so
// that its DT_NEEDED entries show what laying out and writing a sheet needs. It writes one
// sheet of one label to the standard output.
#include <sheet_request.h>
#include <sheet_writer.h>

#include <QFile>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    const QGuiApplication app(argc, argv);
    label::SheetRequest request;
    request.layouts = {{1, 1, {10, 10}, {80, 20}, {label::naturalWidthMm, label::naturalHeightMm}}};
    QFile out;
    out.open(stdout, QIODevice::WriteOnly);
    label::SheetWriter writer(request, QStringLiteral("sheet"), out);
    writer.add(0, label::defaultTexts());
    return writer.finish() ? 0 : 1;
}
