/*
 * Enters the engine layer's component classes in a registry by name, partly through the physics
 * and nav layers' own functions.
 */
#include "platform/scene/platform_classes.h"

#include "platform/core/registry.h"
#include "platform/nav/nav_components.h"
#include "platform/physics/colliders.h"
#include "platform/scene/scene_link.h"
#include "platform/ui/controller_joystick.h"
#include "platform/ui/fade.h"
#include "platform/ui/widgets.h"
#include "platform/world/components.h"
#include "platform/world/locomotion.h"

namespace hb {

void registerPlatformClasses(Registry& r) {
  // One class stands for the whole list: if RectTransform is found, this function has run before
  // and nothing is added twice. Registering RectTransform elsewhere beforehand would therefore
  // skip all the others.
  if (r.find("RectTransform")) return;
  r.add<RectTransform>("RectTransform");
  r.add<Canvas>("Canvas");
  r.add<Image>("Image");
  r.add<Text>("Text");
  r.add<Button>("Button");
  r.add<InputField>("InputField");
  r.add<EventTrigger>("EventTrigger");
  r.add<FadeOut>("FadeOut");
  r.add<Camera>("Camera");
  r.add<Light>("Light");
  r.add<Environment>("Environment");
  r.add<MeshRenderer>("MeshRenderer");
  r.add<SkinnedMesh>("SkinnedMesh");
  r.add<ParticleEffect>("ParticleEffect");
  r.add<Animator>("Animator");
  r.add<Animation>("Animation");
  r.add<AudioSource>("AudioSource");
  r.add<MinimapMarker>("MinimapMarker");
  r.add<Lifetime>("Lifetime");
  r.add<SceneLink>("SceneLink");
  // Physics and nav keep their own lists, but the early return at the top covers these calls too.
  registerPhysicsClasses(r);
  registerNavClasses(r);
  r.add<AnimalController>("AnimalController");
  r.add<PlayArea>("PlayArea");
  r.add<AnimalInput>("AnimalInput");
  r.add<ControllerJoystick>("ControllerJoystick");
  r.add<OrbitCameraRig>("OrbitCameraRig");
  r.add<AIDriver>("AIDriver");
}

}  // namespace hb
