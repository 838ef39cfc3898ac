#include "wire/ParamIndex.h"

#include <cstring>
#include <type_traits>

namespace vesk {

namespace {

// Names this long or longer are looked up through the list.
constexpr qsizetype kLongest = 64;

// FNV-1a over the folded name.
constexpr quint32 kHashStart = 2166136261u;
quint32 mix(quint32 hash, char c) { return (hash ^ quint8(c)) * 16777619u; }

// The name in ASCII lower case into `out`, with its hash (FNV-1a); false
// when it holds anything else or is too long.
template <typename Ch>
bool fold(const Ch* name, qsizetype size, char (&out)[kLongest], quint32& hash)
{
    if (size >= kLongest || size == 0)
        return false;
    hash = kHashStart;
    for (qsizetype i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned>(static_cast<std::make_unsigned_t<Ch>>(name[i]));
        if (c == 0 || c > 0x7f)
            return false;
        out[i] = char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
        hash = mix(hash, out[i]);
    }
    return true;
}

} // namespace

void ParamIndex::clear()
{
    slots_.clear();
    text_.clear();
    count_ = 0;
    names_ = 0;
    complete_ = true;
}

// The slot holding the key, or the free one where it would go.
size_t ParamIndex::slotOf(const char* key, qsizetype size, quint32 hash) const
{
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (s.size == 0
            || (s.hash == hash && s.size == size && std::memcmp(text_.constData() + s.at, key, size_t(size)) == 0))
            return i;
    }
}

void ParamIndex::grow()
{
    const std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
    for (const Slot& s : old)
        if (s.size)
            slots_[slotOf(text_.constData() + s.at, s.size, s.hash)] = s;
}

void ParamIndex::add(QStringView name, int place)
{
    ++names_;
    char key[kLongest];
    quint32 hash = 0;
    if (!fold(name.utf16(), name.size(), key, hash)) {
        complete_ = false;
        return;
    }
    if (size_t(count_ + 1) * 2 > slots_.size())
        grow();
    Slot& s = slots_[slotOf(key, name.size(), hash)];
    if (s.size)
        return; // the first of the name keeps its place
    s = Slot{hash, place, int(text_.size()), int(name.size())};
    text_.append(key, name.size());
    ++count_;
}

std::optional<int> ParamIndex::find(QStringView name) const
{
    char key[kLongest];
    quint32 hash = 0;
    if (!complete_ || !fold(name.utf16(), name.size(), key, hash))
        return std::nullopt;
    return slots_.empty() ? -1 : slots_[slotOf(key, name.size(), hash)].place;
}

std::optional<int> ParamIndex::find(const char* latin1Name) const
{
    char key[kLongest];
    quint32 hash = 0;
    const qsizetype size = qsizetype(std::strlen(latin1Name));
    if (!complete_ || !fold(latin1Name, size, key, hash))
        return std::nullopt;
    return slots_.empty() ? -1 : slots_[slotOf(key, size, hash)].place;
}

} // namespace vesk
