// The world model's reading of a perception message: one parser per predicate kind.

#include "agent/worldmodel/WorldModel.h"

#include "oxygen/PredicateList.h"
#include "utils/Names.h"
#include "zeitgeist/LogServer.h"

#include <iostream>

using oxygen::Predicate;
using zeitgeist::ParameterList;

namespace
{
// The name of a player's predicate: ParseSee finds its "pol" in one of its body parts and renames
// it OPPONENTn or TEAMMATEn before it is looked up.
const std::string kPlayerName = "P";
/** A field line, "(L (pol ...) (pol ...))": the league's server reports some twenty
 *  in every See, and the world model has no use for them. */
const std::string kFieldLineName = "L";

/** The value after key in list, when the key is there and its value readable. */
template <class T> bool ReadKeyValue(const ParameterList& list, std::string_view key, T& out)
{
    Predicate::Iterator iter;
    // True only when the key is found and the value after it converts to T.
    return Predicate::FindParameter(list, iter, key) && Predicate::GetValue(iter, out);
}

/** Reads the components after key in turn; a component that cannot be read keeps
 *  its value, and so do the ones after it. The number of components read. */
int ReadKeyVector(const ParameterList& list, std::string_view key, salt::Vector3f& out)
{
    Predicate::Iterator iter;
    // An absent key reads nothing, so the caller's vector keeps what it held before.
    if (!Predicate::FindParameter(list, iter, key))
    {
        return 0;
    }
    int count = 0;
    for (int i = 0; i < 3; ++i)
    {
        // Each component is tried in turn, so a key with three readable values counts 3 and one
        // with none counts 0.
        count += Predicate::AdvanceValue(iter, out[i]) ? 1 : 0;
    }
    return count;
}
} // namespace

void WorldModel::ParsePerception(const std::string& message)
{
    // A message that does not parse is skipped as a whole: every sense keeps the value of the last
    // message.
    const std::shared_ptr<oxygen::PredicateList> predicates = mParser->Parse(message);
    if (!predicates)
    {
        return;
    }
    for (const Predicate& predicate : *predicates)
    {
        const std::string& name = predicate.GetName();
        if (name.empty())
        {
            continue;
        }
        // one or two characters tell the predicates apart
        switch (name[0])
        {
        case 'F': ParseForceResistance(predicate); break;
        case 'G':
            if (name.size() > 1 && name[1] == 'S')
            {
                ParseGameState(predicate);
            }
            else if (name.size() > 1 && name[1] == 'Y')
            {
                ParseGyro(predicate);
            }
            break;
        case 'H': ParseHingeJoint(predicate); break;
        case 'S': ParseSee(predicate); break;
        case 'U': ParseUniversalJoint(predicate); break;
        case 'h': ParseHear(predicate); break;
        case 't': ParseTime(predicate); break;
        default: break;
        }
    }
}

void WorldModel::ParseTime(const Predicate& predicate)
{
    ReadKeyValue(predicate.GetParameters(), "now", mSimTime);
}

void WorldModel::ParseGameState(const Predicate& predicate)
{
    const ParameterList& params = predicate.GetParameters();
    // uniform number and side are told once and then kept for the whole run
    if (mUnum == 0)
    {
        ReadKeyValue(params, "unum", mUnum);
    }
    if (mTeamIndex == TI_NONE)
    {
        ParseGameStateSide(predicate);
    }
    // Unlike number and side, match time and play mode are read from every game state.
    ReadKeyValue(params, "t", mMatchTime);
    ParsePlayMode(predicate);
}

void WorldModel::ParseGameStateSide(const Predicate& predicate)
{
    std::string team;
    if (!ReadKeyValue(predicate.GetParameters(), "team", team))
    {
        return;
    }
    if (team == "left")
    {
        mTeamIndex = TI_LEFT;
    }
    else if (team == "right")
    {
        mTeamIndex = TI_RIGHT;
    }
    else
    {
        // An unknown side leaves the index at TI_NONE, so the next game state tries again and logs
        // again.
        mTeamIndex = TI_NONE;
        GetLog().Error() << "(WorldModel) received TeamIndex TI_NONE\n";
    }
}

void WorldModel::ParsePlayMode(const Predicate& predicate)
{
    std::string name;
    ReadKeyValue(predicate.GetParameters(), "pm", name);
    const auto mode = mPlayModeMap.find(name);
    // A mode name not in mPlayModeMap replaces the previous mode with PM_UNKNOWN instead of
    // keeping it.
    mPlayMode = mode != mPlayModeMap.end() ? mode->second : PM_UNKNOWN;
}

void WorldModel::ParseGyro(const Predicate& predicate)
{
    const ParameterList& params = predicate.GetParameters();
    std::string sensor;
    // The sensor's name is read but not compared: any named gyro with at least one readable rate
    // enables TurnedByGyro's turn, and nothing here clears the flag again.
    if (ReadKeyValue(params, "n", sensor) && ReadKeyVector(params, "rt", mGyroAngularVel) > 0)
    {
        mGyroInSensorFrame = true;
    }
}

void WorldModel::ParseForceResistance(const Predicate& predicate)
{
    const ParameterList& params = predicate.GetParameters();
    std::string foot;
    if (!ReadKeyValue(params, "n", foot))
    {
        return;
    }
    // Force and centre are read separately, so one can be refreshed while the other keeps the last
    // reading; feet named otherwise are ignored.
    if (foot == "lf")
    {
        ReadKeyVector(params, "c", mLFCenter);
        ReadKeyVector(params, "f", mLFForce);
    }
    else if (foot == "rf")
    {
        ReadKeyVector(params, "c", mRFCenter);
        ReadKeyVector(params, "f", mRFForce);
    }
}

bool WorldModel::FindJoint(const ParameterList& params, int& joint)
{
    std::string name;
    if (!ReadKeyValue(params, "n", name))
    {
        return false;
    }
    // A name missing from mJointNameMap logs and fails, and the caller then leaves every joint map
    // untouched.
    const auto entry = mJointNameMap.find(name);
    if (entry == mJointNameMap.end())
    {
        GetLog().Error() << "(WorldModel) unknown joint id!" << std::endl;
        return false;
    }
    joint = entry->second;
    return true;
}

void WorldModel::ParseHingeJoint(const Predicate& predicate)
{
    const ParameterList& params = predicate.GetParameters();
    int joint = 0;
    float angle = 0.0f;
    if (FindJoint(params, joint) && ReadKeyValue(params, "ax", angle))
    {
        // The whole entry is replaced, with zero as its second field; the angle is taken as
        // degrees, as the pose chain converts it with kDegToRad.
        mHingeJointMap[joint] = JointSense{angle, 0.0f};
    }
}

void WorldModel::ParseUniversalJoint(const Predicate& predicate)
{
    const ParameterList& params = predicate.GetParameters();
    int joint = 0;
    if (!FindJoint(params, joint))
    {
        return;
    }
    UniversalJointSense sense;
    // Both axes must be readable: with either missing, the joint keeps its last stored angles.
    if (!ReadKeyValue(params, "ax1", sense.angle1))
    {
        GetLog().Error() << "(WorldModel) could not parse universal joint angle1!" << std::endl;
        return;
    }
    if (!ReadKeyValue(params, "ax2", sense.angle2))
    {
        GetLog().Error() << "(WorldModel) could not parse universal joint angle2!" << std::endl;
        return;
    }
    mUniversalJointMap[joint] = sense;
}

namespace
{
// The league's server gives a player no "pol" of its own, only one per visible
// body part ((P (team T) (id 1) (head (pol ...)) (rlowerarm (pol ...)))): a
// player is then placed where its first reported part is.
bool FindSeenPol(const std::string& name, const ParameterList& object, Predicate::Iterator& pol)
{
    // An object with its own "pol" (flags, goal posts, the ball) is placed by it directly.
    if (Predicate::FindParameter(object, pol, "pol"))
    {
        return true;
    }
    if (name != kPlayerName)
    {
        return false;
    }
    for (auto element = object.begin(); element != object.end(); ++element)
    {
        // Elements that are not lists, such as the team and id, give null and are stepped over;
        // the first body part with a "pol" wins.
        const ParameterList* part = object.GetList(element);
        if (part != nullptr && Predicate::FindParameter(*part, pol, "pol"))
        {
            return true;
        }
    }
    return false;
}
} // namespace

void WorldModel::ParseSee(const Predicate& predicate)
{
    // Set for every See, even one that lists no objects.
    mVisionThisCycle = true;
    const ParameterList& params = predicate.GetParameters();
    int opponentCount = 0;
    int teammateNumber = 0;
    for (auto pos = params.begin(); pos != params.end(); ++pos)
    {
        const ParameterList* object = params.GetList(pos);
        std::string name;
        Predicate::Iterator pol;
        // Field lines are dropped before any search, and so is any object with no readable name or
        // no "pol".
        if (object == nullptr || !Predicate::GetValue(Predicate::Iterator(*object), name) || name == kFieldLineName ||
            !FindSeenPol(name, *object, pol))
        {
            continue;
        }
        if (name == kPlayerName)
        {
            std::string team;
            ReadKeyValue(*object, "team", team);
            if (team != TeamName)
            {
                mOppTeamName = team;
                // Opponents are numbered in the order of this message, not by their id, so the
                // same robot can get another number in the next vision.
                name = "OPPONENT" + std::to_string(++opponentCount);
            }
            else
            {
                ReadKeyValue(*object, "id", teammateNumber);
                // Teammates keep their own id, so each one maps to a fixed entry.
                name = "TEAMMATE" + std::to_string(teammateNumber);
            }
        }
        ParseSeenObject(name, pol);
    }
}

void WorldModel::ParseSeenObject(const std::string& name, Predicate::Iterator pol)
{
    const auto id = mObjectNameMap.find(name);
    // Any name that mObjectNameMap lacks, such as an opponent numbered beyond its entries, is
    // logged and dropped.
    if (id == mObjectNameMap.end())
    {
        GetLog().Error() << "(WorldModel) unknown object name: " << name << std::endl;
        return;
    }
    float distance = 0.0f;
    float theta = 0.0f;
    float phi = 0.0f;
    // an incomplete reading leaves the object unseen rather than half placed
    if (Predicate::AdvanceValue(pol, distance) && Predicate::AdvanceValue(pol, theta) &&
        Predicate::AdvanceValue(pol, phi))
    {
        VisionSense& sense = mVisionMap[id->second];
        sense.distance = distance;
        sense.theta = theta;
        sense.phi = phi;
    }
}

void WorldModel::ParseHear(const Predicate& predicate)
{
    Predicate::Iterator iter(predicate.GetParameters());
    // Time, sender and message are read in this order; a failure stops there, so the fields
    // already read are new and those after it still hold the previous hear's values.
    if (!Predicate::AdvanceValue(iter, mHearTime))
    {
        std::cerr << "(WorldModel)Could not get hear time \n";
        return;
    }
    if (!Predicate::AdvanceValue(iter, mHearSender))
    {
        std::cerr << "(WorldModel)Could not get sender \n";
        return;
    }
    if (!Predicate::AdvanceValue(iter, mHearMessage))
    {
        std::cerr << "(WorldModel)Could not get message \n";
    }
}
