#pragma once
// Position, rotation and scale of a game object, local to its parent. The world matrix is
// derived from the chain of parents and kept until this transform or one above it changes
// (or the object moves to another parent): a scene that stands still computes none again.

#include "Platform/Engine/Math.h"

namespace ff {

class GameObject;

class Transform {
  public:
    explicit Transform(GameObject* owner) : owner_(owner) {}

    GameObject* gameObject() const { return owner_; }
    Transform* parent() const;

    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    Vector3 localEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalPosition(Vector3 p) {
        localPosition_ = p;
        MarkMoved();
    }
    void SetLocalRotation(Quaternion q) {
        localRotation_ = q.Normalized();
        MarkMoved();
    }
    void SetLocalScale(Vector3 s) {
        localScale_ = s;
        MarkMoved();
    }
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    Vector3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetPosition(Vector3 worldPosition);
    void SetRotation(Quaternion worldRotation);
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    void SetPositionAndRotation(Vector3 p, Quaternion q) {
        SetPosition(p);
        SetRotation(q);
    }

    Vector3 forward() const { return rotation() * Vector3::Forward(); }
    Vector3 up() const { return rotation() * Vector3::Up(); }
    Vector3 right() const { return rotation() * Vector3::Right(); }

    Matrix4x4 LocalToWorldMatrix() const { return World(); }
    Matrix4x4 WorldToLocalMatrix() const { return LocalToWorldMatrix().Inverse(); }
    Vector3 TransformPoint(Vector3 local) const {
        return LocalToWorldMatrix().MultiplyPoint3x4(local);
    }
    Vector3 InverseTransformPoint(Vector3 world) const {
        return WorldToLocalMatrix().MultiplyPoint3x4(world);
    }
    Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
    Vector3 InverseTransformDirection(Vector3 world) const { return rotation().Inverse() * world; }

    void Translate(Vector3 worldDelta) { SetPosition(position() + worldDelta); }
    void Rotate(Vector3 eulerDelta) {
        // The delta is multiplied on the right, so it turns about the object's own axes, whereas
        // Translate moves along world axes.
        SetLocalRotation(localRotation_ * Quaternion::Euler(eulerDelta));
    }
    void LookAt(Vector3 worldTarget, Vector3 up = Vector3::Up());

    // Drops the kept world matrix of this transform and of everything below it; the object
    // tree calls it when the object moves to another parent.
    void MarkMoved();

  private:
    const Matrix4x4& World() const;

    GameObject* owner_;
    // A kept matrix is valid only while every transform above it keeps one too, so marking
    // stops at the first transform that holds none.
    mutable Matrix4x4 world_;
    mutable bool worldValid_ = false;
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
};

}  // namespace ff
