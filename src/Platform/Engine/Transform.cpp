/*
 * Computes world-space values by recursing up the parent chain, and stores world-space writes as
 * local values relative to the parent. Only the matrix is cached; rotation and scale are
 * multiplied out again on each call.
 */
#include "Platform/Engine/Transform.h"

#include "Platform/Engine/GameObject.h"

namespace ff {

Transform* Transform::parent() const {
    GameObject* p = owner_->parent();
    return p ? &p->transform() : nullptr;
}

Vector3 Transform::position() const {
    Transform* p = parent();
    return p ? p->World().MultiplyPoint3x4(localPosition_) : localPosition_;
}

Quaternion Transform::rotation() const {
    Transform* p = parent();
    return p ? p->rotation() * localRotation_ : localRotation_;
}

// Multiplies per axis and ignores rotation, so it is only approximate below a rotated, unevenly
// scaled parent.
Vector3 Transform::lossyScale() const {
    Transform* p = parent();
    return p ? Vector3::Scale(p->lossyScale(), localScale_) : localScale_;
}

void Transform::SetPosition(Vector3 worldPosition) {
    Transform* p = parent();
    // With an unrotated parent at x = 10 scaled by 2, world x = 14 becomes local x = 2.
    SetLocalPosition(p ? p->WorldToLocalMatrix().MultiplyPoint3x4(worldPosition) : worldPosition);
}

void Transform::SetRotation(Quaternion worldRotation) {
    Transform* p = parent();
    SetLocalRotation(p ? p->rotation().Inverse() * worldRotation : worldRotation);
}

const Matrix4x4& Transform::World() const {
    if (!worldValid_) {
        Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
        Transform* p = parent();
        // Asking the parent first validates the whole chain above, which the early return in
        // MarkMoved relies on.
        world_ = p ? p->World() * local : local;
        worldValid_ = true;
    }
    return world_;
}

void Transform::MarkMoved() {
    if (!worldValid_) return;
    worldValid_ = false;
    for (GameObject* child : owner_->children()) child->transform().MarkMoved();
}

void Transform::LookAt(Vector3 worldTarget, Vector3 up) {
    Vector3 dir = worldTarget - position();
    // A target within about 1e-6 units gives no usable direction, so the rotation stays.
    if (dir.SqrLength() > 1e-12f) SetRotation(Quaternion::LookRotation(dir, up));
}

}  // namespace ff
