# Properties of the longest cases, set once the cases of the test programs
# have been discovered (so they override the programs' own).
#
# A fresh clone has no record of how long cases took, and CTest starts them
# in the order of their numbers, which puts the longest near the end, where
# each of them alone makes the run's tail on a small machine.  Their COST
# starts them first (CTest runs higher costs first).

# The end-to-end show drives the built program for minutes, and longer on a
# busy machine: more time than other cases, and two slots of the run.
# It exists to find faults of the program (see "fault-finder" in
# CMakeLists.txt), as does the monkey.
set_tests_properties(VelarionShow.AShowBuiltFromTheWindowComesBackAfterARestart
                     PROPERTIES TIMEOUT 900 PROCESSORS 2 COST 1000 LABELS "ui;fault-finder")

# The monkey's two minutes, and longer on a busy machine.
set_tests_properties(VelarionMonkey.TwoMinutesOfOneSeedFindNothing
                     PROPERTIES TIMEOUT 900 PROCESSORS 2 COST 500 LABELS "ui;fault-finder")

# A hundred damaged copies of a real project, each loaded with its plug-ins
# and the rig compared after: about a minute on a quiet machine.
set_tests_properties(VrProjectFuzzTest.CopiesCutShortAnywhereAreRefused
                     VrProjectFuzzTest.CopiesWithCountsAndLengthsThatLieAreRefusedWholeOrLoad
                     VrProjectFuzzTest.CopiesWithFlippedBytesAreRefusedWholeOrLoad
                     PROPERTIES TIMEOUT 900 COST 300)

# Cases that run a test program of their own under valgrind find faults of
# the program too: a failure of theirs is not run again.
set_tests_properties(TestPluginMemory.HostedVst2PluginRunsCleanUnderValgrind
                     RePreparedSlotMemory.ChainAndGraphCasesRunCleanUnderValgrind
                     PROPERTIES LABELS "engine;fault-finder")
