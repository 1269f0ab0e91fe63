/*
 * Keeps one key's latest encoded pictures in a short list, found again by source cache key,
 * remaining recipe and target. A hit moves to the front, so the entry unused longest is dropped
 * first.
 */
#include "tiles/recentencodings.h"

namespace {

KeyPictureRecipe withoutSource(KeyPictureRecipe recipe)
{
    recipe.source = QImage();
    return recipe;
}

} // namespace

qsizetype RecentEncodings::indexOf(const KeyPictureRecipe& recipe, const KeyEncodingTarget& target) const
{
    const qint64 sourceKey = recipe.source.cacheKey();
    const KeyPictureRecipe rest = withoutSource(recipe);
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const Entry& entry = m_entries.at(i);
        // Both rests hold a null image with the same cache key, so comparing them comes down to
        // size, title and level bar.
        if (entry.sourceKey == sourceKey && entry.target == target && entry.rest == rest)
            return i;
    }
    return -1;
}

QByteArray RecentEncodings::find(const KeyPictureRecipe& recipe, const KeyEncodingTarget& target)
{
    const qsizetype index = indexOf(recipe, target);
    if (index < 0)
        return {};
    m_entries.move(index, 0);
    return m_entries.constFirst().bytes;
}

void RecentEncodings::remember(const KeyPictureRecipe& recipe, const KeyEncodingTarget& target, const QByteArray& bytes)
{
    if (bytes.isEmpty() || recipe.isNull())
        return;
    // Removing the old entry first keeps each combination in the list once.
    if (const qsizetype index = indexOf(recipe, target); index >= 0)
        m_entries.removeAt(index);
    m_entries.prepend(Entry {recipe.source.cacheKey(), withoutSource(recipe), target, bytes});
    if (m_entries.size() > kKept)
        m_entries.removeLast();
}
