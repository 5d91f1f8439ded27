# The app's folders as floors (cmake/FolderLayers.cmake checks the table at configure time and, in
# the target CorvaneAppLayers, every include of a CorvaneApp/ header at build time). From the bottom:
#   - Model/: the view model publishes its values and takes its operations; it knows no screen.
#   - the shared floor: what several screens reuse (the shell, the review views, the compare sheet
#     a review list opens, presentation pieces); a screen reaches another screen's work only here.
#   - the screens, sheets and panels: each uses the view model and the shared floor, never another.
#   - above them: the Quick bridges and the platform layer of one screen's folder, the QML type
#     registrations, the composition root that builds the screens' objects, the snapshot harness,
#     the program and the benchmarks' drivers.
# Every source of Sources/CorvaneApp lies in a listed folder (a new folder takes its floor here).

option(CORVANE_APP_LAYERS "Check in every build that the app's folders include only the floors below them" ON)

# corvane_app_layer(<Folder> [DEPENDS <Folder>...]): the app folders <Folder>'s sources may include.
function(corvane_app_layer name)
  corvane_layer(APP ${name} ${ARGN})
endfunction()

corvane_app_layer(Model)

set(_app_shared_floor SharedPresentation SimilarImageCompareSheet ReviewViews Shell)
corvane_app_layer(SharedPresentation DEPENDS Model)
corvane_app_layer(SimilarImageCompareSheet DEPENDS Model)
corvane_app_layer(ReviewViews DEPENDS Model SharedPresentation)
corvane_app_layer(Shell DEPENDS Model)

set(_app_screen_floor ActivityScreen AppUpdateInstallSheet Cloud DashboardScreen ModuleScreen ModuleScreen/Panels
  MonitorScreen OnboardingScreen ScreenCleaning SettingsScreen ShredderScreen SiliconHealthExtras StorageMap
  ToolsScreen VellScanScreen)
foreach(_screen IN LISTS _app_screen_floor)
  corvane_app_layer(${_screen} DEPENDS Model ${_app_shared_floor})
endforeach()

corvane_app_layer(AppIconQuick DEPENDS ModuleScreen)
corvane_app_layer(StorageMapQuick DEPENDS StorageMap)
corvane_app_layer(SimilarImageCompareQuick DEPENDS SimilarImageCompareSheet)
corvane_app_layer(Platform DEPENDS ScreenCleaning)
corvane_app_layer(Qml DEPENDS Model ${_app_shared_floor} ${_app_screen_floor} Platform)
corvane_app_layer(Composition DEPENDS Model ${_app_shared_floor} ${_app_screen_floor})
corvane_app_layer(Snapshot DEPENDS Model Composition)
corvane_app_layer(Program DEPENDS Model Shell Composition Snapshot)
corvane_app_layer(Bench DEPENDS Model Shell Composition)

if(CORVANE_APP_LAYERS)
  set(_app_layers_in_every_build ALL)
endif()
corvane_check_layers(APP ${CMAKE_CURRENT_LIST_DIR} TITLE "App folders" PREFIX CorvaneApp
  WHERE "their floors in Sources/CorvaneApp/Layers.cmake" TARGET CorvaneAppLayers COMPLETE ${_app_layers_in_every_build})
