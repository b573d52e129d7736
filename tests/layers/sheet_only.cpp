// A program on the sheet library alone, linked with every library that library brings, so
// that its DT_NEEDED entries show what laying out and writing a sheet needs. It writes one
// sheet of one label to the standard output.
#include <sheet_request.h>
#include <sheet_writer.h>

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    const QGuiApplication app(argc, argv);
    label::SheetRequest request;
    request.layouts = {{1, 1, {10, 10}, {80, 20}, {label::naturalWidthMm, label::naturalHeightMm}}};
    label::SheetWriter writer(request, QStringLiteral("sheet"));
    writer.add(0, label::defaultTexts());
    const QByteArray pdf = writer.finish();
    return std::fwrite(pdf.constData(), 1, static_cast<std::size_t>(pdf.size()), stdout) ==
                   static_cast<std::size_t>(pdf.size())
               ? 0
               : 1;
}
