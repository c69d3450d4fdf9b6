#pragma once
// Base of the components that receive messages from the Java side by name. A receiver lists
// its operations when it is made; a message calls the operation of its name with the
// message's one text argument, on the main thread.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "Platform/Engine/Engine.h"

namespace Orvane {

class NativeProxyReceiver : public ff::Component {
  public:
    using Operation = std::function<void(const std::string& argument)>;

    [[nodiscard]] bool HasOperation(std::string_view name) const {
        return operations_.find(name) != operations_.end();
    }
    // False when the receiver has no operation of that name.
    bool InvokeOperation(std::string_view name, const std::string& argument) {
        auto it = operations_.find(name);
        if (it == operations_.end()) return false;
        it->second(argument);
        return true;
    }

  protected:
    // Called from the constructor of the derived receiver; a second call replaces the first.
    void AddOperation(std::string name, Operation operation) {
        operations_[std::move(name)] = std::move(operation);
    }

  private:
    std::map<std::string, Operation, std::less<>> operations_;
};

}  // namespace Orvane
