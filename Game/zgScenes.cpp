/*
 * Registers every scene the game can reach by name, in two ways. The ordinary scenes sit in one
 * table of name and class pairs, walked once through RegisterSceneClass. The seven sectors go
 * through TzSectorScene::Reg instead. Main runs RegisterGameScenes before the application exists,
 * so names are known before "-scene" or a start scene is looked up.
 */
#include "zgScenes.h"

#include "Slides/zgAuthors.h"
#include "Levels/zgDemo.h"
#include "Levels/zgTestCharacters.h"
#include "Levels/zgTestItems.h"
#include "Levels/zgTestObjects.h"
#include "Menus/zgGameMenu.h"
#include "Menus/zgInit.h"
#include "Slides/zgHelp.h"
#include "Slides/zgI_001.h"
#include "Slides/zgI_002.h"
#include "Slides/zgI_003.h"
#include "Slides/zgI_004.h"
#include "Slides/zgI_005.h"
#include "Slides/zgI_006.h"
#include "Slides/zgI_007.h"
#include "Slides/zgI_008.h"
#include "Slides/zgI_009.h"
#include "Slides/zgI_010.h"
#include "Slides/zgI_011.h"
#include "Slides/zgI_013.h"
#include "Slides/zgI_014.h"
#include "Slides/zgI_015.h"
#include "Slides/zgI_016.h"
#include "Slides/zgI_017.h"
#include "Slides/zgI_018.h"
#include "Levels/zgS_0001.h"
#include "Levels/zgS_0002.h"
#include "Levels/zgS_0003.h"
#include "Levels/zgS_0004.h"
#include "Levels/zgS_0005.h"
#include "Levels/zgS_0006.h"
#include "Levels/zgS_0007.h"
#include "Levels/zgTestWeather.h"
#include "Levels/zgTraining.h"
#include "Scene/zScenes.h"

namespace {

// One row of the table: the name a scene is registered under, and its class. Name points at a
// string literal, which lives for the whole run.
struct TzGameScene {
  const char16_t* Name;
  TzSceneClass Class;
};

// Every registered scene that is not a sector, registered in row order. A new scene class needs
// its header included above and a row here, with the name it will be asked for by; a row's string,
// not its class, decides that name.
const TzGameScene kGameScenes[] = {
    {u"TzsDemo", SceneClassOf<TzsDemo>()},
    {u"TzsInit", SceneClassOf<TzsInit>()}, {u"TzsGameMenu", SceneClassOf<TzsGameMenu>()},
    {u"TzsI_001", SceneClassOf<TzsI_001>()}, {u"TzsI_002", SceneClassOf<TzsI_002>()},
    {u"TzsI_003", SceneClassOf<TzsI_003>()}, {u"TzsI_004", SceneClassOf<TzsI_004>()},
    {u"TzsI_005", SceneClassOf<TzsI_005>()}, {u"TzsI_006", SceneClassOf<TzsI_006>()},
    {u"TzsI_007", SceneClassOf<TzsI_007>()}, {u"TzsI_008", SceneClassOf<TzsI_008>()},
    {u"TzsI_009", SceneClassOf<TzsI_009>()}, {u"TzsI_010", SceneClassOf<TzsI_010>()},
    {u"TzsI_011", SceneClassOf<TzsI_011>()},
    {u"TzsI_013", SceneClassOf<TzsI_013>()}, {u"TzsI_014", SceneClassOf<TzsI_014>()},
    {u"TzsI_015", SceneClassOf<TzsI_015>()}, {u"TzsI_016", SceneClassOf<TzsI_016>()},
    {u"TzsI_017", SceneClassOf<TzsI_017>()}, {u"TzsI_018", SceneClassOf<TzsI_018>()},
    {u"TzsAuthors", SceneClassOf<TzsAuthors>()}, {u"TzsHelp", SceneClassOf<TzsHelp>()},
    {u"TzsTraining", SceneClassOf<TzsTraining>()},
    {u"TzsTestItems", SceneClassOf<TzsTestItems>()},
    {u"TzsTestObjects", SceneClassOf<TzsTestObjects>()},
    {u"TzsTestWeather", SceneClassOf<TzsTestWeather>()},
    {u"TzsTestRobot", SceneClassOf<TzsTestRobot>()},
    {u"TzsTestPostman", SceneClassOf<TzsTestPostman>()},
    {u"TzsTestDoggy", SceneClassOf<TzsTestDoggy>()},
    {u"TzsTestPiligrim", SceneClassOf<TzsTestPiligrim>()},
};

}  // namespace

// Rows are registered before the sectors, so a table scene and a sector given the same name meet
// the table's entry first.
void RegisterGameScenes() {
  // One RegisterSceneClass call per row, in the table's order.
  for (const TzGameScene& scene : kGameScenes) RegisterSceneClass(scene.Name, scene.Class);
  // The sectors, the last one first.
  TzSectorScene::Reg(u"TzsS_0007", SceneClassOf<TzsS_0007>());
  TzSectorScene::Reg(u"TzsS_0006", SceneClassOf<TzsS_0006>());
  TzSectorScene::Reg(u"TzsS_0005", SceneClassOf<TzsS_0005>());
  TzSectorScene::Reg(u"TzsS_0004", SceneClassOf<TzsS_0004>());
  TzSectorScene::Reg(u"TzsS_0003", SceneClassOf<TzsS_0003>());
  TzSectorScene::Reg(u"TzsS_0002", SceneClassOf<TzsS_0002>());
  TzSectorScene::Reg(u"TzsS_0001", SceneClassOf<TzsS_0001>());
}
