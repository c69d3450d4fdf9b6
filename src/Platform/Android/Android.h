#pragma once
// The bridge to the Android side (public header of the folder).
//
//   Java::Bridge()        calls to Java classes and objects by name with typed arguments,
//                         field reads, listener proxies (JavaProxy) called on a Java thread
//   ReceiverMessages      messages to named receivers, delivered on the main thread
//   JavaNames             the Java class and operation names the framework uses
//   DesktopJavaBridge     the desktop's bridge, whose stand-ins do each class's job here

#include "Platform/Android/DesktopJavaBridge.h"
#include "Platform/Android/JavaBridge.h"
#include "Platform/Android/JavaClassNames.h"
#include "Platform/Android/JavaValue.h"
#include "Platform/Android/ReceiverMessages.h"
