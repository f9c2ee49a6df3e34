# Properties of the end-to-end show case, set once the cases of ui_tests
# have been discovered.
set_tests_properties(VelarionShow.AShowBuiltFromTheWindowComesBackAfterARestart
                     PROPERTIES TIMEOUT 900 PROCESSORS 2)

# The monkey's two minutes, and longer on a busy machine.
set_tests_properties(VelarionMonkey.TwoMinutesOfOneSeedFindNothing
                     PROPERTIES TIMEOUT 900 PROCESSORS 2)
