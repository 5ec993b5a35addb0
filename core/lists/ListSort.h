#pragma once
#include <QtGlobal>

class ListStore;

// What a list is sorted by:
// - Text: the entries' bytes (UTF-8), compared as unsigned bytes, which is
//   the order of their code points;
// - File: the source's name (QString::compare, case counted), then the line
//   number; entries whose origin is not known come first;
// - Line: the line number, then the source's name, unknown origins first.
enum class SortKey { Text, File, Line };

// Sorts the list's entries with their origins, stably: entries that compare
// equal keep the order they had, in either direction. The order is chosen
// over an index of the entries, and the entries are then moved once
// (ListStore::reorder). Throws std::bad_alloc, with the list as it was,
// when memory is refused; the memory guard is asked first for all the sort
// will hold.
void SortList(ListStore &list, SortKey key, bool descending);
