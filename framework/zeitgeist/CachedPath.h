/*
 * Keeps a path and a weak reference to the node it last resolved to, so repeated access skips the
 * tree walk. get looks the path up again when nothing was resolved yet, when the core's tree
 * version has changed since the last lookup, or when the cached node has expired. A node of
 * another class comes back as nullptr through dynamic_pointer_cast. The core and the node are held
 * only through weak references.
 */
#ifndef ZEITGEIST_CACHEDPATH_H
#define ZEITGEIST_CACHEDPATH_H

#include "zeitgeist/Core.h"
#include "zeitgeist/Leaf.h"

#include <memory>
#include <string>

namespace zeitgeist
{

/** A weak, typed reference to a path: looked up on use and again after the tree
 *  changed; empty when the node is gone or of another class. */
template <class T> class CachedPath
{
public:
    CachedPath() = default;
    CachedPath(const std::shared_ptr<Core>& core, std::string path) { SetKey(core, std::move(path)); }

    void SetKey(const std::shared_ptr<Core>& core, std::string path)
    {
        mCore = core;
        mPath = std::move(path);
        mCached.reset();
        mVersion = 0;
        mResolved = false;
    }

    void Clear() { SetKey(nullptr, std::string()); }

    const std::string& GetPath() const { return mPath; }

    std::shared_ptr<T> get() const
    {
        auto core = mCore.lock();
        if (!core)
        {
            return nullptr;
        }
        std::shared_ptr<T> cached = mCached.lock();
        // A fresh core also reports version 0, so mResolved, not the version, marks whether any
        // lookup has happened yet.
        if (!mResolved || mVersion != core->GetTreeVersion() || !cached)
        {
            cached = std::dynamic_pointer_cast<T>(core->Get(mPath));
            mCached = cached;
            mVersion = core->GetTreeVersion();
            mResolved = true;
        }
        return cached;
    }

    std::shared_ptr<T> operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    std::weak_ptr<Core> mCore;
    std::string mPath;
    mutable std::weak_ptr<T> mCached;
    mutable unsigned long mVersion = 0;
    mutable bool mResolved = false;
};

} // namespace zeitgeist

#endif
