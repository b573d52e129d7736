#pragma once

#include <QString>
#include <QtGlobal>

// A print job's title as the print server keeps it.
namespace label::jobs {

// The server keeps a job's name as IPP's name(MAX): at most 255 bytes of UTF-8 and no control
// character; a longer one or one with control characters it replaces with "Untitled", and one
// past the protocol's 32 kB it cannot be sent at all.
inline constexpr qsizetype maxJobTitleBytes = 255;

// `title` without its control characters, which a job's name cannot hold.
QString withoutControls(const QString& title);

// `title` as a job's name the server keeps: without control characters, and cut after the last
// whole character (as the eye sees it: a base with its marks) that ends within
// maxJobTitleBytes of UTF-8, for a program that names a job after something it did not choose.
QString fittedJobTitle(const QString& title);

} // namespace label::jobs
