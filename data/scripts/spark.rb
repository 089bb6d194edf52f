# The framework's start-up script: log streams, soccer field sizes, field scene.

log = get('/sys/server/log')
log.addStream(':cout', 'eNormal')
log.addStream(':cerr', 'eWarning|eError')

# Field sizes in metres, read by the world model.
createVariable('Soccer', 'FieldLength', 30.0)
createVariable('Soccer', 'FieldWidth', 20.0)
createVariable('Soccer', 'GoalWidth', 2.1)
createVariable('Soccer', 'GoalDepth', 0.6)
createVariable('Soccer', 'GoalHeight', 0.8)
createVariable('Soccer', 'PenaltyLength', 1.8)
createVariable('Soccer', 'PenaltyWidth', 3.9)

# --- In-process simulation ---------------------------------------------------
# The league's server adds measurement noise to vision and placement errors to
# beams. Both are off here, so that runs repeat exactly; set true to have them.
createVariable('Soccer', 'BeamNoise', false)
createVariable('Soccer', 'VisionNoise', false)

# The scene and the game control come after the simulation server, whose
# physics step the scene takes over and with which the game control registers.
new('oxygen/Scene', '/usr/scene')
new('oxygen/GameControlServer', '/sys/server/gamecontrol')
new('GameStateAspect', '/sys/server/gamecontrol/GameStateAspect')
# The league server's self-collision rule, which freezes a robot's limbs whose
# boxes run into each other, except in BeforeKickOff.
new('SoccerRuleAspect', '/sys/server/gamecontrol/SoccerRuleAspect')

# The field scene, loaded last, once the sizes above are set.
get('/usr/scene').importScene('rsg/soccer/field.rsg')
