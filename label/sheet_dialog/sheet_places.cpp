/*
 * Works on the places of a page as plain values: a change takes the places by value and returns
 * the new ones, so the caller decides whether to keep them. The searches and the reckoning of
 * copies rest on isFree(). After a print the filled places join the used ones, and a page used up
 * turns into an empty set, which stands for a fresh sheet.
 */
#include "label/sheet_dialog/sheet_places.h"

#include <algorithm>

namespace label {

namespace {

bool inPage(const SheetPlaces& places, int place) {
    return place >= 1 && place <= places.count;
}

std::set<int> freshWhenFull(std::set<int> used, int count) {
    if (static_cast<int>(used.size()) >= count) {
        used.clear();
    }
    return used;
}

} // namespace

bool isFree(const SheetPlaces& places, int place) {
    return inPage(places, place) && !places.used.contains(place) &&
           !places.composed.contains(place);
}

std::vector<int> freePlaces(const SheetPlaces& places) {
    std::vector<int> free;
    for (int place = 1; place <= places.count; ++place) {
        if (isFree(places, place)) {
            free.push_back(place);
        }
    }
    return free;
}

int firstFree(const SheetPlaces& places) {
    for (int place = 1; place <= places.count; ++place) {
        if (isFree(places, place)) {
            return place;
        }
    }
    return 0;
}

SheetPlaces toggled(SheetPlaces places, int place) {
    if (!inPage(places, place) || places.composed.contains(place)) {
        return places;
    }
    // erase() returns how many it removed, so one call both frees a used place and tells whether
    // it has to be marked instead.
    if (!places.used.erase(place)) {
        places.used.insert(place);
    }
    return places;
}

SheetPlaces startingAt(SheetPlaces places, int first) {
    // The inner max() keeps the upper bound at 1 for a page without places, as std::clamp() needs
    // bounds in order.
    first = std::clamp(first, 1, std::max(places.count, 1));
    for (int place = 1; place < first; ++place) {
        if (!places.composed.contains(place)) {
            places.used.insert(place);
        }
    }
    // Marks from `first` on are dropped too: with 10 places, 2 and 7 used and `first` 4, the
    // result is 1, 2 and 3.
    places.used.erase(places.used.lower_bound(first), places.used.end());
    return places;
}

SheetPlaces withAdded(SheetPlaces places, const DrawnLabel& drawn) {
    if (const int place = firstFree(places); place != 0) {
        places.composed.emplace(place, drawn);
    }
    return places;
}

std::vector<int> placesTakenOnFirstPage(const SheetPlaces& places, int copies) {
    std::vector<int> taken = freePlaces(places);
    // A negative number of copies counts as none, and a number beyond the free places takes them
    // all.
    taken.resize(std::min(taken.size(), static_cast<std::size_t>(std::max(copies, 0))));
    return taken;
}

std::set<int> usedAfterCopies(const SheetPlaces& places, int copies) {
    if (places.count <= 0 || copies <= 0) {
        return places.used;
    }
    // With 10 places, 4 of them free, 17 copies leave 13 for fresh sheets; 13 % 10 is 3, so places
    // 1 to 3 of the last sheet are used. A remainder of 0 means that the last sheet was filled,
    // and the set stays empty.
    const std::vector<int> free = freePlaces(places);
    const auto onFirst = static_cast<int>(free.size());
    if (copies <= onFirst) {
        std::set<int> used = places.used;
        used.insert(free.begin(), free.begin() + copies);
        return freshWhenFull(std::move(used), places.count);
    }
    // Every sheet after the first is a fresh one, filled from its first place.
    const int onLast = (copies - onFirst) % places.count;
    std::set<int> used;
    for (int place = 1; place <= onLast; ++place) {
        used.insert(place);
    }
    return used;
}

SheetPlaces afterComposedPrint(SheetPlaces places) {
    for (const auto& entry : places.composed) {
        places.used.insert(entry.first);
    }
    // Cleared after the loop, which still needs the composed places to mark them used.
    places.composed.clear();
    places.used = freshWhenFull(std::move(places.used), places.count);
    return places;
}

} // namespace label
