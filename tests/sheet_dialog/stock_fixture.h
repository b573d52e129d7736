#pragma once

#include "label/stock/template_catalogue.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// Three of the catalogue's sheets written as a user's own template file, so that no catalogue
// package is needed: A4 address labels, US letter address labels and business cards.
namespace sheet_dialog_test {

inline constexpr char userTemplates[] = R"(<?xml version="1.0"?>
<Glabels-templates>
  <Template brand="Avery" part="L7160" size="A4" description="Address Labels">
    <Label-rectangle id="0" width="181.4" height="108.0" round="5">
      <Markup-margin size="5"/>
      <Layout nx="3" ny="7" x0="21.2" y0="43.9" dx="187.2" dy="108.0"/>
    </Label-rectangle>
  </Template>
  <Template brand="Avery" part="5160" size="US-Letter" description="Address Labels">
    <Label-rectangle id="0" width="2.625in" height="1in" round="0.0625in">
      <Markup-margin size="0.0625in"/>
      <Layout nx="3" ny="10" x0="0.1875in" y0="0.5in" dx="2.75in" dy="1in"/>
    </Label-rectangle>
  </Template>
  <Template brand="Avery" part="8371" size="US-Letter" description="Business Cards">
    <Label-rectangle id="0" width="3.5in" height="2in" round="0">
      <Markup-margin size="0.0625in"/>
      <Layout nx="2" ny="5" x0="0.75in" y0="0.5in" dx="3.5in" dy="2in"/>
    </Label-rectangle>
  </Template>
</Glabels-templates>
)";

// The places of a catalogue of the user's templates alone; `withSystem` adds a system folder
// holding a catalogue file, as an installed catalogue has.
inline label::stock::CataloguePlaces writeCatalogue(const QTemporaryDir& dir,
                                                    bool withSystem = false) {
    const QString user = dir.filePath(QStringLiteral("config/libglabels/templates"));
    const QString system = dir.filePath(QStringLiteral("system"));
    QDir().mkpath(user);
    QDir().mkpath(system);
    QFile file(user + QStringLiteral("/mine.template"));
    if (!file.open(QIODevice::WriteOnly) || file.write(userTemplates) < 0) {
        qFatal("cannot write the template fixture");
    }
    if (withSystem) {
        QFile catalogue(system + QStringLiteral("/avery-us-templates.xml"));
        if (!catalogue.open(QIODevice::WriteOnly) ||
            catalogue.write("<?xml version=\"1.0\"?>\n<Glabels-templates/>\n") < 0) {
            qFatal("cannot write the catalogue fixture");
        }
    }
    label::stock::CataloguePlaces places;
    places.systemFolders << system;
    places.userFolders << user;
    return places;
}

} // namespace sheet_dialog_test
