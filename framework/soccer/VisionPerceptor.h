#ifndef SOCCER_VISIONPERCEPTOR_H
#define SOCCER_VISIONPERCEPTOR_H

#include "oxygen/Perceptor.h"
#include "salt/Matrix.h"
#include "salt/Vector3f.h"

#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>

namespace zeitgeist
{
class Node;
}

namespace oxygen
{

/** The camera in the robot's head, as the league's server has it: every third
 *  query (from the first one on) it reports
 *  "(See (F1L (pol d theta phi)) ... (B (pol ...)) (P (team NAME) (id N) (head (pol ...)) ...)
 *  (L (pol ...) (pol ...)) ...)", the eight landmarks, the ball, the visible parts
 *  (head, lower arms, feet) of every agent in the game, its own robot included,
 *  and the field lines (FieldLine) in view, each from end to end or cut where it
 *  leaves the view cones.
 *
 * Positions are relative to the centre of the Transform it sits in (the head),
 * in that Transform's frame (x right, y forward, z up): d in metres, theta the
 * horizontal angle (0 ahead, positive to the left) and phi the elevation, in
 * degrees. Only what lies in the view cones (120 x 120 degrees unless a script
 * widens them) and, but for lines, at least 0.1 m away is seen; nothing hides
 * anything. Noise is off unless a script turns it on; line ends get it as
 * every object does.
 */
class VisionPerceptor : public Perceptor
{
public:
    static constexpr int kInterval = 3;
    static constexpr float kDefaultViewCone = 120.0f;
    static constexpr float kMinDistance = 0.1f;

    VisionPerceptor();

    /** Takes the noise setting from the script variable "Soccer.VisionNoise", when there is one. */
    void OnLink() override;
    bool Percept(PredicateList& predicates) override;

    /** Full opening angles in degrees, each in (0, 360]; false leaves them unchanged. */
    bool SetViewCones(float horizontal, float vertical);
    /** Turns the server's measurement noise and calibration error on or off. */
    void SetNoise(bool on) { mNoise = on; }
    /** The team names as this camera reports them: a team whose name is a key of
     *  view is reported under its value, any other under the game state's name. */
    void SetTeamNameView(std::map<std::string, std::string> view) { mTeamNameView = std::move(view); }

private:
    struct Polar
    {
        float distance;
        float theta;
        float phi;
    };

    /** toEye: from world coordinates into the eye's frame. */
    void SeeLandmarks(zeitgeist::ParameterList& see, const zeitgeist::Node& scene, const salt::Matrix& toEye);
    void SeeBall(zeitgeist::ParameterList& see, const zeitgeist::Node& scene, const salt::Matrix& toEye);
    void SeePlayers(zeitgeist::ParameterList& see, const zeitgeist::Node& scene, const salt::Matrix& toEye);
    void SeeLines(zeitgeist::ParameterList& see, const zeitgeist::Node& scene, const salt::Matrix& toEye);
    /** Appends "(name (pol d theta phi))" to list when the world point is in view. */
    bool AddIfVisible(zeitgeist::ParameterList& list, const std::string& name, const salt::Matrix& toEye,
                      const salt::Vector3f& point);
    /** The world point in the eye's frame, with the camera's calibration error when noise is on. */
    salt::Vector3f ToEye(const salt::Matrix& toEye, const salt::Vector3f& point) const;
    /** The part of the segment from a to b (eye frame) within the view cones; the
     *  longest such part when the segment leaves them and comes back. */
    std::optional<std::pair<salt::Vector3f, salt::Vector3f>> ClipToView(const salt::Vector3f& a,
                                                                        const salt::Vector3f& b) const;
    Polar ToPolar(const salt::Vector3f& local) const;
    bool InView(const Polar& polar) const;
    void AddNoise(Polar& polar);
    /** Appends "(pol d theta phi)" of polar, with noise when it is on. */
    void AddPol(zeitgeist::ParameterList& entry, Polar polar);
    const std::string& ShownTeamName(const std::string& teamName) const;

    int mQueries = 0;
    float mHorizontalCone = kDefaultViewCone;
    float mVerticalCone = kDefaultViewCone;
    bool mNoise = false;
    std::mt19937 mRandom;
    salt::Vector3f mCalibration;
    std::map<std::string, std::string> mTeamNameView;
};

/** Script functions: setViewCones(horizontal, vertical) in degrees, addNoise(bool). */
class Class_VisionPerceptor : public zeitgeist::Class
{
public:
    Class_VisionPerceptor() : Class("VisionPerceptor") {}
    void DefineClass() override;

protected:
    std::shared_ptr<zeitgeist::Object> CreateInstance() const override { return std::make_shared<VisionPerceptor>(); }
};

} // namespace oxygen

#endif
