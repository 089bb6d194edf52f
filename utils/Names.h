#ifndef UTILS_NAMES_H
#define UTILS_NAMES_H

#include <string>

// Names that the agent's components share to find each other in the object
// tree and to name the actions that the skills carry out.

/** Directory of the framework's servers; parent of the training server and of the agent's directory. */
inline const std::string ServerPath = "/sys/server/";
/** Root of the in-process scene. */
inline const std::string ScenePath = "/usr/scene/";
/** Name of the system's class directory and first part of the agent's directory name. */
inline const std::string TeamWord = "zarvon";
/** The team name the agent plays under, and by which it tells its teammates in view. */
inline const std::string TeamName = "Zarvon3D";

// Node names of the agent's components under the agent's directory, as their
// siblings look them up.
inline const std::string WorldModelNodeName = "worldmodel";
inline const std::string OppModelNodeName = "oppmodel";
inline const std::string TacticNodeName = "tactic";
inline const std::string BehaviorNodeName = "behavior";
inline const std::string NetworkNodeName = "network";
inline const std::string KinematicsNodeName = "kinematics";
inline const std::string TrajectoryNodeName = "trajectory";

// Action names; an action name is also the node name of the skill that carries it out.
inline const std::string TurnActionName = "turn";
inline const std::string KickActionName = "kick";
inline const std::string WalkToActionName = "walkto";
inline const std::string SideWalkActionName = "sidewalk";
inline const std::string BlockActionName = "block";
inline const std::string GetUpActionName = "getup";
inline const std::string GenericActionName = "action";

#endif
