#pragma once

#include "label/render/drawn_label.h"

#include <map>
#include <set>
#include <vector>

// The places of one page of stock as the user has it in hand: those already peeled off a used
// sheet, and the labels of a sheet being composed, each at its own place. Places count from 1
// in the order labels fill them.
namespace label {

struct SheetPlaces {
    int count = 0;                      // places a page
    std::set<int> used;                 // already peeled off
    std::map<int, DrawnLabel> composed; // a sheet of different labels, not yet printed

    bool operator==(const SheetPlaces&) const = default;
};

// Neither used nor holding a composed label.
bool isFree(const SheetPlaces& places, int place);
std::vector<int> freePlaces(const SheetPlaces& places);
// 0 when the page has no free place.
int firstFree(const SheetPlaces& places);

// Marks `place` used or free again; a place that holds a composed label stays as it is, since
// it is printed there.
SheetPlaces toggled(SheetPlaces places, int place);

// The places before `first` used and the rest free, composed labels where they are: a first
// place counted by hand says the same as marking the places before it.
SheetPlaces startingAt(SheetPlaces places, int first);

// The label at the first free place; unchanged when none is free.
SheetPlaces withAdded(SheetPlaces places, const DrawnLabel& drawn);

// The places that are used once `copies` labels have been printed from the first free place
// on; a run longer than the free places goes on over fresh sheets, and the last sheet's places
// are what is left in hand. A sheet used up leaves a fresh one.
std::set<int> usedAfterCopies(const SheetPlaces& places, int copies);

// The same after the composed sheet was printed: its places are used and it is cleared.
SheetPlaces afterComposedPrint(SheetPlaces places);

// The first free places, in order, that `copies` labels take on the first page.
std::vector<int> placesTakenOnFirstPage(const SheetPlaces& places, int copies);

} // namespace label
