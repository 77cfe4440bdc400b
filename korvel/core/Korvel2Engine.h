#pragma once
// Korvel's message engine: sending (to a target, or broadcast over the
// responder chain), forwarding, target-code lookup, the searches over the
// open windows that host views, the process-wide notification center and
// text sizing.
//
// Hooks the application installs (korvel does not link the application):
// - SetApplicationProvider: returns the application object as a KV2Object
//   (nil when it is not one). When that object also implements
//   KV2ApplicationSearches (as KV2Application does), the 'fapp' and 'inap'
//   targets ask it; otherwise the engine searches the windows itself.
// - SetWindowListProvider: the number of open windows and the window at an
//   index (0 = front), each given as the KV2Surface it implements, or nil
//   for a window that hosts no views.
// Without hooks there is no application object and no window.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "korvel/core/KV2MessageResult.h"

class KV2Graphics;
class KV2Message;
class KV2NotificationCenter;
class KV2Object;
class KV2Rect;
class KV2Surface;
class KV2View;

namespace Korvel2Engine {

// When true, a view that paints itself also outlines its drawing area in red.
extern bool KV2DebugBoundingBox;

// ---- hooks ----------------------------------------------------------------
using ApplicationProvider = std::function<std::shared_ptr<KV2Object>()>;
using WindowCountProvider = std::function<int()>;
using WindowProvider = std::function<std::shared_ptr<KV2Surface>(int index)>;
void SetApplicationProvider(ApplicationProvider provider);
void SetWindowListProvider(WindowCountProvider count, WindowProvider window);

// ---- sending --------------------------------------------------------------
// With a target: calls its KV2Object_Action once. Without: offers the
// message to the responder chain from its last entry to its first, each
// distinct object once, until one sets the result to Handled. A nil message
// raises NilObjectException; a receiver's exception passes out unchanged.
void KV2SendMessage(const std::shared_ptr<KV2Object>& sender, const std::shared_ptr<KV2Object>& target,
                    const std::shared_ptr<KV2Message>& message);
// Passes the message from the forwarder on to next, keeping the message's
// sender. No next: result NoNextObject. The forwarder is the sender itself:
// result ReturnedToSender and nothing is delivered.
void KV2ForwardMessage(const KV2Object* forwarder, const std::shared_ptr<KV2Object>& sender,
                       const std::shared_ptr<KV2Object>& next, const std::shared_ptr<KV2Message>& message);

// ---- lookup ---------------------------------------------------------------
// Resolves a target code ('self', 'parn', 'top ', 'app ', 'fapp', 'frst',
// 'fslf', 'fprt', 'ftop', 'inap', 'insf', 'inpt', 'intp', 'papp', 'pslf',
// 'pprt', 'ptop') relative to origin; nil when the code is unknown or its
// condition fails. Hosts that do not implement KV2Object give nil.
std::shared_ptr<KV2Object> KV2FindTargetObject(int32_t targetCode, const std::string& name,
                                               const std::shared_ptr<KV2Object>& origin);
std::vector<std::shared_ptr<KV2Object>> KV2ResponderChainCopy();
// The responder chain. Nothing in the application fills it; hosts and tests may.
void KV2SetResponderChain(std::vector<std::shared_ptr<KV2Object>> chain);

std::shared_ptr<KV2View> KV2ApplicationFindViewByName(const std::string& name, bool flag1, bool flag2);
// Asks only the first window that hosts views: its focus object, else the
// window itself as a KV2Object.
std::shared_ptr<KV2Object> KV2ApplicationFindFocusObject();
// "a.b.c": the view c inside host view b inside host view a of the
// surface. A nil surface raises NilObjectException.
std::shared_ptr<KV2View> KV2FindViewByPath(const std::shared_ptr<KV2Surface>& surface,
                                           const std::string& path);
std::shared_ptr<KV2View> KV2ApplicationFindViewByPath(const std::string& path, bool flag1, bool flag2);

// The one notification center of the process, made on first use.
std::shared_ptr<KV2NotificationCenter> KV2DefaultNotificationCenter();

// Sets rect's width and height to the text's width and line height in the
// given graphics' font, or in font "System" at the default size when
// graphics is nil. A nil rect raises NilObjectException.
void KV2AutoSizeRectForString(const std::string& text, const std::shared_ptr<KV2Rect>& rect,
                              const std::shared_ptr<KV2Graphics>& graphics);

// Releases the module's state (responder chain, notification center), as
// at program end. Also lets a test start from a fresh engine.
void KV2ReleaseModuleState();

}  // namespace Korvel2Engine
