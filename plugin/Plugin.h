#ifndef PLUGIN_PLUGIN_H
#define PLUGIN_PLUGIN_H

namespace zeitgeist
{
class Zeitgeist;
}

namespace plugin
{

/** Registers the framework's plugin classes, linked into the program, under
 *  their bare names ("/classes/SexpParser", ...), so that scripts, scene files
 *  and the program create them by name. The classes stay with the core. */
class Plugin
{
public:
    explicit Plugin(zeitgeist::Zeitgeist& zeitgeist);
    virtual ~Plugin() = default;
};

} // namespace plugin

#endif
