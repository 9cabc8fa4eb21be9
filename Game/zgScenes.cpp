#include "Game/zgScenes.h"

#include "Game/zgDemo.h"
#include "Scene/zScenes.h"

void RegisterGameScenes() { RegisterSceneClass(u"TzsDemo", SceneClassOf<TzsDemo>()); }
