/*
 * Checks that a folder the user named is there and makes it only on request; an empty result means
 * the folder exists, anything else is the message to show.
 */
#include "output_path.h"

#include "output_folders.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstring>

namespace cli {

std::optional<QString> prepareOwnFolder(const QString& folder, bool parents) {
    // isDir follows symbolic links, so a link to a folder counts as one.
    if (QFileInfo(folder).isDir()) {
        return std::nullopt;
    }
    if (!parents) {
        return QCoreApplication::translate("Order",
                                           "the folder '%1' does not exist; create it, or give "
                                           "--parents (-p) to have it made")
            .arg(folder);
    }
    // makeFolders gives 0 or an errno value, which strerror words.
    if (const int error = makeFolders(folder); error != 0) {
        return QCoreApplication::translate("Order",
                                           "could not create the folder '%1' (%2); check the "
                                           "names and the permissions above it")
            .arg(folder, QString::fromLocal8Bit(std::strerror(error)));
    }
    return std::nullopt;
}

} // namespace cli
