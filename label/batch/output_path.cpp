/*
 * Settles whether an output's folder can be used: an existing folder passes, and a missing one is
 * handed to makeFolders() only when `parents` allows it.
 */
#include "label/batch/output_path.h"

#include "label/batch/output_folders.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstring>

namespace label::batch {

std::optional<QString> prepareOwnFolder(const QString& folder, bool parents) {
    const QFileInfo info(folder);
    if (info.isDir()) {
        return std::nullopt;
    }
    // A link that leads nowhere counts as not existing, so it goes on to the checks below.
    if (info.exists()) {
        return QCoreApplication::translate("OutputPath",
                                           "'%1' is a file, not a folder; check the path")
            .arg(folder);
    }
    if (!parents) {
        return QCoreApplication::translate("OutputPath",
                                           "the folder '%1' does not exist; create it, or give "
                                           "--parents (-p) to have it made")
            .arg(folder);
    }
    // A folder made by another program since the check above still gives 0. After a failure,
    // parents already created stay.
    if (const int error = makeFolders(folder); error != 0) {
        return QCoreApplication::translate("OutputPath",
                                           "could not create the folder '%1' (%2); check the "
                                           "names and the permissions above it")
            .arg(folder, QString::fromLocal8Bit(std::strerror(error)));
    }
    return std::nullopt;
}

} // namespace label::batch
