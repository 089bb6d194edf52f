#ifndef ZEITGEIST_ZEITGEIST_H
#define ZEITGEIST_ZEITGEIST_H

#include <memory>
#include <string>

namespace zeitgeist
{

class Core;

/** The framework's core object: owns the core, registers the zeitgeist classes
 *  and installs the log ("/sys/server/log"), file ("/sys/server/file") and
 *  script ("/sys/server/script") servers. */
class Zeitgeist
{
public:
    explicit Zeitgeist(const std::string& relPathPrefix = "");
    ~Zeitgeist();
    Zeitgeist(const Zeitgeist&) = delete;
    Zeitgeist& operator=(const Zeitgeist&) = delete;

    std::shared_ptr<Core> GetCore() const { return mCore; }

private:
    std::shared_ptr<Core> mCore;
};

} // namespace zeitgeist

#endif
