#pragma once
// The places of a list's parameters by name, without regard to case, as
// QString::compare(..., Qt::CaseInsensitive) matches them: a call of 125
// parameters set and read by name finds each without going through the
// list. Parameter names are ASCII ("@code_marshrut14"); for a name that is
// not, the index cannot tell and the caller searches its list.

#include <QByteArray>
#include <QStringView>
#include <optional>
#include <vector>

namespace vesk {

class ParamIndex {
public:
    void clear();
    // Records the name's place; a name already there keeps its first place.
    void add(QStringView name, int place);
    // The place of the name, -1 when the list has none; nothing when the
    // index cannot tell (a name of the list or the one asked for is not
    // ASCII) and the list must be searched.
    std::optional<int> find(QStringView name) const;
    std::optional<int> find(const char* latin1Name) const;
    // How many names were recorded since the index was cleared.
    int names() const { return names_; }
    // Whether every name recorded is ASCII and none came twice: then a
    // name equal to the list's at a place is the one of that place.
    bool distinct() const { return complete_ && count_ == names_; }

private:
    // A name held: its hash and place, and where its folded text lies in
    // text_; a slot of size 0 is free. Kept small and together, so that a
    // lookup touches a line or two of memory.
    struct Slot {
        quint32 hash = 0;
        int place = -1;
        int at = 0;
        int size = 0;
    };
    size_t slotOf(const char* key, qsizetype size, quint32 hash) const;
    void grow();

    std::vector<Slot> slots_; // open addressing, a power of two in size
    QByteArray text_;         // the folded names, one after the other
    int count_ = 0;           // names held
    int names_ = 0;
    bool complete_ = true; // every name recorded is ASCII
};

} // namespace vesk
