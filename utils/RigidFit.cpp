#include "utils/RigidFit.h"

#include "utils/MathUtils.h"

#include <cmath>

namespace
{
constexpr int kDim = 3;
/** Points of to closer than this (m) to one line leave the fit's turn about it free. */
constexpr float kLineTolerance = 0.001f;

float Determinant(const salt::Matrix& m)
{
    return m.Column(0).Dot(m.Column(1).Cross(m.Column(2)));
}

/** The proper rotation R that maximises trace(R H^T) for the 3 x 3 matrix h (row by
 *  row): with H = U diag(w) V^T, R = U D V^T, where D turns the axis of the smallest
 *  singular value round when U V^T would mirror. */
bool RotationFromCorrelation(float (&h)[kDim * kDim], salt::Matrix& rotation)
{
    float w[kDim];
    float v[kDim * kDim];
    if (!SvdDecompose(h, kDim, kDim, w, v))
    {
        return false;
    }
    const auto compose = [&](float lastSign, int flipped) {
        salt::Matrix r;
        for (int row = 0; row < kDim; ++row)
        {
            for (int column = 0; column < kDim; ++column)
            {
                float sum = 0.0f;
                for (int k = 0; k < kDim; ++k)
                {
                    sum += h[row * kDim + k] * (k == flipped ? lastSign : 1.0f) * v[column * kDim + k];
                }
                r(row, column) = sum;
            }
        }
        return r;
    };
    int smallest = 0;
    for (int k = 1; k < kDim; ++k)
    {
        if (w[k] < w[smallest])
        {
            smallest = k;
        }
    }
    salt::Matrix r = compose(1.0f, smallest);
    if (Determinant(r) < 0.0f)
    {
        r = compose(-1.0f, smallest);
    }
    if (!IsFinite(r))
    {
        return false;
    }
    rotation = r;
    return true;
}
} // namespace

bool IsFinite(const salt::Matrix& m)
{
    for (int i = 0; i < 16; ++i)
    {
        if (!std::isfinite(m[i]))
        {
            return false;
        }
    }
    return true;
}

bool IsFinite(const salt::Vector3f& v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

bool NearestRotation(const salt::Matrix& m, salt::Matrix& rotation)
{
    float h[kDim * kDim];
    for (int row = 0; row < kDim; ++row)
    {
        for (int column = 0; column < kDim; ++column)
        {
            h[row * kDim + column] = m(row, column);
        }
    }
    salt::Matrix nearest;
    if (!RotationFromCorrelation(h, nearest) || !IsFinite(m.Pos()))
    {
        return false;
    }
    nearest.SetPos(m.Pos());
    rotation = nearest;
    return true;
}

bool FitRigidPose(const std::vector<salt::Vector3f>& from, const std::vector<salt::Vector3f>& to,
                  const salt::Vector3f& up, float upWeight, salt::Matrix& pose)
{
    if (from.size() != to.size() || from.size() < kDim || AreOnOneLine(to, kLineTolerance))
    {
        return false;
    }
    salt::Vector3f fromMean;
    salt::Vector3f toMean;
    for (std::size_t i = 0; i < from.size(); ++i)
    {
        fromMean += from[i];
        toMean += to[i];
    }
    fromMean /= static_cast<float>(from.size());
    toMean /= static_cast<float>(to.size());
    // H = sum of (to - mean) (from - mean)^T + weight z up^T: the rotation that turns
    // from into to best, its z near up, is the proper rotation nearest to H
    float h[kDim * kDim] = {};
    for (int column = 0; column < kDim; ++column)
    {
        h[2 * kDim + column] = upWeight * up[column];
    }
    for (std::size_t i = 0; i < from.size(); ++i)
    {
        const salt::Vector3f a = from[i] - fromMean;
        const salt::Vector3f b = to[i] - toMean;
        for (int row = 0; row < kDim; ++row)
        {
            for (int column = 0; column < kDim; ++column)
            {
                h[row * kDim + column] += b[row] * a[column];
            }
        }
    }
    salt::Matrix fitted;
    if (!RotationFromCorrelation(h, fitted))
    {
        return false;
    }
    fitted.SetPos(toMean - fitted.Rotate(fromMean));
    if (!IsFinite(fitted))
    {
        return false;
    }
    pose = fitted;
    return true;
}

bool AreOnOneLine(const std::vector<salt::Vector3f>& points, float tolerance)
{
    if (points.size() < kDim)
    {
        return true;
    }
    const salt::Vector3f& first = points.front();
    salt::Vector3f direction;
    for (const salt::Vector3f& p : points)
    {
        if ((p - first).Length() > direction.Length())
        {
            direction = p - first;
        }
    }
    const float span = direction.Length();
    if (!(span > tolerance))
    {
        return true;
    }
    direction /= span;
    for (const salt::Vector3f& p : points)
    {
        if ((p - first).Cross(direction).Length() > tolerance)
        {
            return false;
        }
    }
    return true;
}
