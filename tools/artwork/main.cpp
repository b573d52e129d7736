// Redraws the committed artwork under resources/. Run by hand after changing a drawing:
//   velmora-make-artwork <resources-dir> [<enlarged-icon-preview.png>]

#include "tools/artwork/background_drawing.h"
#include "tools/artwork/bmp_writer.h"
#include "tools/artwork/file_output.h"
#include "tools/artwork/ico_writer.h"
#include "tools/artwork/icon_drawing.h"
#include "tools/artwork/png_icons.h"
#include "tools/artwork/svg_icon.h"

#include "label/render/background_shape.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace velmora::artwork;

// At this factor the 32-pixel drawing becomes a 384-pixel preview.
constexpr int previewFactor = 12;

void writeBackgrounds(const fs::path& folder) {
    // One palette is stored in every background file, so the indices from each drawBackground call
    // must refer to this same table.
    const Palette256 palette = backgroundPalette();
    // The index picks the drawing and also names the file, so reordering barColours changes which
    // picture each backgroundN.bmp holds.
    for (std::size_t i = 0; i < label::background::barColours.size(); ++i) {
        writeBytes(folder / ("background" + std::to_string(i) + ".bmp"),
                   encodeBmp8(drawBackground(i), palette));
    }
    // The canvas opens showing the first background.
    writeBytes(folder / "canvas-initial.bmp", encodeBmp8(drawBackground(0), palette));
}

// The ICO, PNG and SVG files all come from one drawing and one palette, so they can't disagree
// with each other. An empty preview path means no preview is wanted.
void writeIcons(const fs::path& folder, const fs::path& preview) {
    const MaskedImage icon = drawIcon();
    const Palette16 palette = iconPalette();
    writeBytes(folder / "velmora-label-editor.ico", encodeIco4(icon, palette));
    writeHicolorPngs(folder, icon, palette);
    const std::string svg = encodeSvgIcon(icon, palette);
    // writeBytes takes bytes, so the SVG text is copied into a vector unchanged.
    writeBytes(folder / "hicolor" / "scalable" / "apps" / "velmora-label-editor.svg",
               std::vector<std::uint8_t>(svg.begin(), svg.end()));
    if (!preview.empty())
        writeEnlargedPng(preview, icon, palette, previewFactor);
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: velmora-make-artwork <resources-dir> [<enlarged-icon.png>]\n";
        return EXIT_FAILURE;
    }
    // The first failure ends the run with its message and a failing exit status. Files written
    // before it stay on disk, so the folder may then hold a mix of new and old artwork.
    try {
        const fs::path resources = argv[1];
        writeBackgrounds(resources / "backgrounds");
        // Without a second argument the path is empty, which writeIcons takes as the signal to
        // skip the preview.
        writeIcons(resources / "icon", argc == 3 ? fs::path(argv[2]) : fs::path());
    } catch (const std::exception& error) {
        std::cerr << "velmora-make-artwork: " << error.what() << '\n';
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
