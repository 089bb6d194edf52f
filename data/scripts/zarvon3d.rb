# zarvon3d's start-up script: the agent's settings.
#
# ZARVON_HOST and ZARVON_PORT, when set, choose the simulation server, so that
# a whole team can start from one installed copy; ZARVON_CHALLENGE, when set,
# chooses the challenge exercise the same way. A value that is no port or no
# challenge fails this script, which ends the start-up: a typo must not make the
# agent play against another server or run no exercise at all.

host = ENV.fetch('ZARVON_HOST', '')
host = '127.0.0.1' if host.empty?

port = 3100
port_text = ENV.fetch('ZARVON_PORT', '')
unless port_text.empty?
  port = Integer(port_text, 10, exception: false)
  raise "ZARVON_PORT '#{port_text}' is no port number (1..65535)" unless port&.between?(1, 65_535)
end

createVariable('Agent', 'Host', host)
createVariable('Agent', 'Port', port)
# milliseconds of processor time that each think step takes at least
createVariable('Agent', 'ThinkingTime', 0)
# 1: the normal game; 0, 2, 3: the field-player, walk and kick exercises
challenge = 1
challenge_text = ENV.fetch('ZARVON_CHALLENGE', '')
unless challenge_text.empty?
  challenge = Integer(challenge_text, 10, exception: false)
  raise "ZARVON_CHALLENGE '#{challenge_text}' is no challenge (0..3)" unless challenge&.between?(0, 3)
end
createVariable('Agent', 'Challenge', challenge)
createVariable('Agent', 'AttackMode', 0)

# The whole log, among it the trace of every message received, goes to this
# file when it is named (here or by ZARVON_LOG); the terminal shows the log
# without that trace.
createVariable('Agent', 'LogFile', ENV.fetch('ZARVON_LOG', ''))
