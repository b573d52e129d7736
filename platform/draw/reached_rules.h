#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace platform::fonts {

// `byFile` (each file's own rules, as systemRulesByFile gives them) without the rules that can
// never change a pattern when every family a pattern is made with is among `queried` and every
// face's family among `faces`: an alias, or a match on patterns or on fonts, one of whose tests
// asks for a family that no pattern can hold when the rule's turn comes (it is neither asked for
// nor put there by an earlier rule kept). Whatever the reading cannot be sure of is kept: tests
// of another form, families edited in from anything but a plain string, names whose case
// folding might differ from fontconfig's, rules on scanned fonts, every other element.
// The aliases kept also lose the families they put in that no face is named and no test of a
// rule kept asks for (all but the first family of a list put before the one found, and one
// family of each list), where every test of a family is one such families cannot change.
// What is left gives every pattern the same first family and the faces the same ranks.
std::vector<QString> rulesReachedBy(const std::vector<QString>& byFile, const QStringList& queried,
                                    const QStringList& faces);

} // namespace platform::fonts
