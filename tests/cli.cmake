# The command line against racks of simulated modules.
# A second program holds a port with port_holder (see sim.cmake).
if(TARGET korva410-cli AND TARGET korva410-sim AND TARGET port_holder)
    # Each group starts racks of its own, so the groups run side by side;
    # a function no group names runs in cli.rest.
    korva_add_test(cli TIMED LIBS Qt6::Core
                   ENV "KORVA410_SIM=$<TARGET_FILE:korva410-sim>;KORVA410_CLI=$<TARGET_FILE:korva410-cli>;KORVA_PORT_HOLDER=$<TARGET_FILE:port_holder>"
                   GROUPS
                   "read_write: readThenWriteLeavesTheModuleByteIdentical writeOfABadValueSendsNothing
                    writeStopsAtTheFirstUnansweredSection unusualValuesWarnAndAreSentAsTheWindowSends
                    writesGoStraightOnAndReadBackWhatTheyCompare"
                   "identity: writeKeepsTheSerialNumber keptIdentityComesBackByteForByte ipMacAndClock"
                   "sections: chosenSectionsGoOutWhole aSetsAnswerDoesNotDecide answerThatIsNotSettingsIsNotUsed"
                   "diff: diff diffAfterAWriteFindsNothing readJsonIsKeyedByField"
                   "clone: cloneKeepsEachModulesIdentity cloneGoesOnPastFailedModules
                    cloneGivesNoTwoModulesOneIdentity emptyKeepIsAUsageError"
                   "ports: portProblems slipsEndAtOnce portPathsAreUsedAsTheyAre
                    signalLetsTheSectionInFlightFinish theLiveViewFitsANarrowTerminal"
                   "plant: planApplyAndApplyAgain applyGoesOnPastAModuleThatFails restoreBringsBackTheAsFoundBytes
                    badPlantListSendsNothing")
    if(TARGET tst_cli)
        add_dependencies(tst_cli korva410-sim korva410-cli port_holder)
    endif()
endif()
# The command line on modules behind a serial device server (ser2net, which
# must be installed), and the same checks on the pseudo-terminals.
if(TARGET korva410-cli AND TARGET korva410-sim AND UNIX)
    korva_add_test(cli_tcp TIMED LIBS korva_device_server
                   ENV "KORVA410_SIM=$<TARGET_FILE:korva410-sim>;KORVA410_CLI=$<TARGET_FILE:korva410-cli>"
                   GROUPS "write: readWriteAndClone connectionDroppedMidWrite")
    if(TARGET tst_cli_tcp)
        add_dependencies(tst_cli_tcp korva410-sim korva410-cli)
    endif()
endif()
