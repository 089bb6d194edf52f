/*
 * Rotation and linear-algebra helpers for the kinematics, plus 2D geometry. Rodrigues builds a
 * turn about an axis, and Rot2Omega reads one back as axis times angle, with a separate path near
 * a half turn; the Euler readers take yaw, pitch and roll from a rotation. SolveLeastSquares
 * copies its matrix and factors it with SvdDecompose: a Householder bidiagonalisation,
 * accumulation of V and then U, and implicit-shift QR sweeps, all on row-major float arrays seen
 * through a small view class. It then zeroes tiny singular values and applies SvdBackSubstitute.
 * The 2D functions measure points against the line through a and b.
 */
#include "utils/MathUtils.h"

#include <algorithm>
#include <cmath>
#include <vector>

using salt::Matrix;
using salt::Vector2f;
using salt::Vector3f;

namespace
{

// Per-entry tolerance of IsIdentityRotation; a turn of up to about 0.001 rad keeps its
// off-diagonal entries below it.
const float kIdentityTolerance = 0.001f;
// InvertRotation treats a determinant under this size as singular; a true rotation has determinant
// 1.
const float kSingularDeterminant = 0.0001f;
const double kRadToDeg = 57.29577951308232;

// Below this cosine (a turn beyond about 172 degrees) the antisymmetric part of a rotation
// is too small to divide by its sine; the axis is then read from the symmetric part.
const float kNearHalfTurnCos = -0.99f;
// How far the trace of a genuine half turn can stray past -1 through rounding.
const float kTraceRoundingSlack = 1e-5f;

// Sweeps allowed per singular value before Diagonalize gives up.
const int kMaxSvdIterations = 30;
// Singular values under this fraction of the largest are dropped: with a largest of 2.0, anything
// under 2e-6 counts as zero.
const double kSingularValueCutoff = 1e-6;

// Axis times angle of a turn close to pi. With R + R^T = 2 cos(t) I + 2 (1 - cos(t)) a a^T,
// the column of the largest diagonal element of the symmetric part gives the axis, and
// the antisymmetric part (2 sin(t) a) its sign.
Vector3f NearHalfTurnOmega(const Matrix& r, float cosAngle, const Vector3f& antisymmetric)
{
    // Diagonal entry i is cos + (1 - cos) a_i^2, so the largest marks the biggest axis component
    // and its column is far from zero to normalise.
    int largest = 0;
    for (int i = 1; i < 3; ++i)
    {
        if (r(i, i) > r(largest, largest))
        {
            largest = i;
        }
    }
    Vector3f axis;
    for (int row = 0; row < 3; ++row)
    {
        axis[row] = 0.5f * (r(row, largest) + r(largest, row));
    }
    // Column largest of the symmetric part is cos e_largest + (1 - cos) a_largest a; removing cos
    // leaves a multiple of a. For diag(1, -1, -1), a half turn about x: (1, 0, 0) - (-1, 0, 0) =
    // (2, 0, 0), normalised to (1, 0, 0).
    axis[largest] -= cosAngle;
    axis.Normalize();
    // a a^T cannot tell a from -a, while the antisymmetric part points along the true axis; when
    // it is zero, as in an exact half turn, the sign found is kept.
    if (axis.Dot(antisymmetric) < 0.0f)
    {
        axis = -axis;
    }
    // atan2 of sine and cosine stays accurate near pi, where acos would not; the diagonal example
    // gives atan2(0, -1) = pi and omega (pi, 0, 0).
    const float angle = std::atan2(0.5f * antisymmetric.Length(), cosAngle);
    return axis * angle;
}

// |p| sqrt(1 + (q/p)^2) with |p| the larger magnitude, free of overflow and underflow.
float Hypot(float p, float q)
{
    // For p = 3, q = 4: ratio 0.75 and 4 * sqrt(1.5625) = 5, without squaring the larger value;
    // both zero give 0 rather than 0/0.
    const float absP = std::fabs(p);
    const float absQ = std::fabs(q);
    if (absP > absQ)
    {
        const float ratio = absQ / absP;
        return absP * std::sqrt(1.0f + ratio * ratio);
    }
    if (absQ == 0.0f)
    {
        return 0.0f;
    }
    const float ratio = absP / absQ;
    return absQ * std::sqrt(1.0f + ratio * ratio);
}

// |magnitude| with the sign of sign.
float WithSign(float magnitude, float sign)
{
    // A zero sign counts as positive.
    return sign >= 0.0f ? std::fabs(magnitude) : -std::fabs(magnitude);
}

// A row-major view of a dense float array.
class DenseMatrix
{
public:
    // Holds the pointer without owning or copying the array; operator() is const yet returns
    // writable entries, so const views still change the data.
    DenseMatrix(float* data, int columns) : mData(data), mColumns(columns) {}
    float& operator()(int row, int col) const { return mData[row * mColumns + col]; }

private:
    float* mData;
    int mColumns;
};

// Householder reduction of a to bidiagonal form: the diagonal goes to w, the superdiagonal
// to superDiag; returns anorm, the scale for negligibility tests.
float Bidiagonalize(const DenseMatrix& a, int m, int n, float* w, float* superDiag)
{
    float g = 0.0f;
    float scale = 0.0f;
    float anorm = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const int l = i + 1;
        // g and scale still hold the previous step's right reflection, so superDiag[i] receives
        // the superdiagonal entry made at step i - 1; at i = 0 both are zero, making superDiag[0]
        // zero, which Diagonalize relies on.
        superDiag[i] = scale * g;
        g = 0.0f;
        scale = 0.0f;
        float s = 0.0f;
        if (i < m)
        {
            for (int k = i; k < m; ++k)
            {
                // Dividing the column by its 1-norm before squaring keeps s from overflowing or
                // underflowing; an all-zero column needs no reflection.
                scale += std::fabs(a(k, i));
            }
            if (scale != 0.0f)
            {
                for (int k = i; k < m; ++k)
                {
                    a(k, i) /= scale;
                    s += a(k, i) * a(k, i);
                }
                const float f = a(i, i);
                // g takes the sign opposite to f, so f - g adds magnitudes instead of cancelling;
                // the column's head becomes g, up to scale.
                g = -WithSign(std::sqrt(s), f);
                // h = f g - s is minus half the squared length of the reflection vector, so adding
                // sum / h times that vector reflects each later column.
                const float h = f * g - s;
                a(i, i) = f - g;
                for (int j = l; j < n; ++j)
                {
                    float sum = 0.0f;
                    for (int k = i; k < m; ++k)
                    {
                        sum += a(k, i) * a(k, j);
                    }
                    const float factor = sum / h;
                    for (int k = i; k < m; ++k)
                    {
                        a(k, j) += factor * a(k, i);
                    }
                }
                for (int k = i; k < m; ++k)
                {
                    // Unscaled again; the vector stays in the column for AccumulateLeft.
                    a(k, i) *= scale;
                }
            }
        }
        w[i] = scale * g;
        g = 0.0f;
        scale = 0.0f;
        s = 0.0f;
        // The right reflection zeroes row i beyond the superdiagonal; the last column has nothing
        // beyond, so it is skipped.
        if (i < m && i != n - 1)
        {
            for (int k = l; k < n; ++k)
            {
                scale += std::fabs(a(i, k));
            }
            if (scale != 0.0f)
            {
                for (int k = l; k < n; ++k)
                {
                    a(i, k) /= scale;
                    s += a(i, k) * a(i, k);
                }
                const float f = a(i, l);
                g = -WithSign(std::sqrt(s), f);
                const float h = f * g - s;
                a(i, l) = f - g;
                for (int k = l; k < n; ++k)
                {
                    // superDiag[l..n-1] serves as scratch for the normalised reflection vector;
                    // each slot receives its real value at a later step.
                    superDiag[k] = a(i, k) / h;
                }
                for (int j = l; j < m; ++j)
                {
                    float sum = 0.0f;
                    for (int k = l; k < n; ++k)
                    {
                        sum += a(j, k) * a(i, k);
                    }
                    for (int k = l; k < n; ++k)
                    {
                        a(j, k) += sum * superDiag[k];
                    }
                }
                for (int k = l; k < n; ++k)
                {
                    a(i, k) *= scale;
                }
            }
        }
        // anorm bounds the bidiagonal's row sums and is the scale Diagonalize judges negligible
        // entries against.
        anorm = std::max(anorm, std::fabs(w[i]) + std::fabs(superDiag[i]));
    }
    return anorm;
}

// Builds V from the right-hand Householder vectors left in the rows of a.
void AccumulateRight(const DenseMatrix& a, int n, const float* superDiag, const DenseMatrix& v)
{
    float g = 0.0f;
    int l = n;
    // Runs from the last row up, applying each reflector to the V built from those after it; g
    // holds superDiag[i + 1], the entry made by row i's right reflection, and zero means that row
    // had none.
    for (int i = n - 1; i >= 0; --i)
    {
        if (i < n - 1)
        {
            if (g != 0.0f)
            {
                // double division avoids a possible underflow
                for (int j = l; j < n; ++j)
                {
                    v(j, i) = (a(i, j) / a(i, l)) / g;
                }
                for (int j = l; j < n; ++j)
                {
                    float sum = 0.0f;
                    for (int k = l; k < n; ++k)
                    {
                        sum += a(i, k) * v(k, j);
                    }
                    for (int k = l; k < n; ++k)
                    {
                        v(k, j) += sum * v(k, i);
                    }
                }
            }
            // Row and column i are cleared beyond the diagonal, so V(i, i) = 1 borders the
            // finished block.
            for (int j = l; j < n; ++j)
            {
                v(i, j) = 0.0f;
                v(j, i) = 0.0f;
            }
        }
        v(i, i) = 1.0f;
        g = superDiag[i];
        l = i;
    }
}

// Turns a into U from the left-hand Householder vectors left in its columns.
void AccumulateLeft(const DenseMatrix& a, int m, int n, const float* w)
{
    // Runs from the last reflector back, building U in place over the stored vectors; row i right
    // of the diagonal is cleared first, as it still holds the right reflector already taken into
    // V.
    for (int i = std::min(m, n) - 1; i >= 0; --i)
    {
        const int l = i + 1;
        float g = w[i];
        for (int j = l; j < n; ++j)
        {
            a(i, j) = 0.0f;
        }
        if (g != 0.0f)
        {
            g = 1.0f / g;
            for (int j = l; j < n; ++j)
            {
                float sum = 0.0f;
                for (int k = l; k < m; ++k)
                {
                    sum += a(k, i) * a(k, j);
                }
                // Dividing by a(i, i) and by w[i] reproduces the reflection's factor sum / h, h
                // being the product of those two entries.
                const float f = (sum / a(i, i)) * g;
                for (int k = i; k < m; ++k)
                {
                    a(k, j) += f * a(k, i);
                }
            }
            for (int j = i; j < m; ++j)
            {
                // Scaled by 1 / w[i] and with 1 added to its diagonal below, the column becomes
                // column i of U.
                a(j, i) *= g;
            }
        }
        else
        {
            for (int j = i; j < m; ++j)
            {
                // A column that needed no reflection becomes the unit vector e_i once 1 is added.
                a(j, i) = 0.0f;
            }
        }
        a(i, i) += 1.0f;
    }
}

// Applies the Givens rotation (c, s) to columns first and second of a matrix with rows rows.
void RotateColumns(const DenseMatrix& mat, int rows, int first, int second, float c, float s)
{
    // c and s come from a Hypot normalisation, so c^2 + s^2 = 1 and the rotation keeps column
    // norms.
    for (int j = 0; j < rows; ++j)
    {
        const float y = mat(j, first);
        const float z = mat(j, second);
        mat(j, first) = y * c + z * s;
        mat(j, second) = z * c - y * s;
    }
}

// Diagonalises the bidiagonal form by implicit-shift QR sweeps; false when a singular
// value has not converged when its 30th iteration begins.
bool Diagonalize(const DenseMatrix& u, int m, int n, float* w, float* superDiag, const DenseMatrix& v,
                 float anorm)
{
    // the float rounding decides what is negligible next to anorm
    auto negligible = [anorm](float e) { return static_cast<float>(std::fabs(e) + anorm) == anorm; };

    // Singular values are settled from the bottom up; each k iterates until its superdiagonal
    // entry is negligible.
    for (int k = n - 1; k >= 0; --k)
    {
        for (int iteration = 1; iteration <= kMaxSvdIterations; ++iteration)
        {
            // Find the block to work on; superDiag[0] is zero by construction, so l = 0
            // always ends the search, even when rounding (or a NaN) says otherwise.
            int l = k;
            bool cancel = true;
            for (; l >= 0; --l)
            {
                if (l == 0 || negligible(superDiag[l]))
                {
                    cancel = false;
                    break;
                }
                // A negligible w[l - 1] lets the block split only after superDiag[l] is chased
                // out, which the cancel branch does.
                if (negligible(w[l - 1]))
                {
                    break;
                }
            }
            if (cancel)
            {
                // w[l - 1] is negligible: cancel superDiag[l] by rotations from the left
                const int nm = l - 1;
                float c = 0.0f;
                float s = 1.0f;
                for (int i = l; i <= k; ++i)
                {
                    // With c = 0 and s = 1 at the start, superDiag[l] moves into f and its slot is
                    // cleared; each rotation against column nm pushes the remainder one column on
                    // until it is negligible.
                    const float f = s * superDiag[i];
                    superDiag[i] = c * superDiag[i];
                    if (negligible(f))
                    {
                        break;
                    }
                    const float g = w[i];
                    const float h = Hypot(f, g);
                    w[i] = h;
                    const float inverse = 1.0f / h;
                    c = g * inverse;
                    s = -f * inverse;
                    RotateColumns(u, m, nm, i, c, s);
                }
            }
            const float z = w[k];
            // l == k means superDiag[k] is negligible or k is 0, so w[k] is final.
            if (l == k)
            {
                // converged: make the singular value non-negative
                if (z < 0.0f)
                {
                    w[k] = -z;
                    // Negating column k of V as well keeps U diag(w) V^T unchanged.
                    for (int j = 0; j < n; ++j)
                    {
                        v(j, k) = -v(j, k);
                    }
                }
                break;
            }
            if (iteration == kMaxSvdIterations)
            {
                return false;
            }

            // shift from the bottom 2x2 minor
            float x = w[l];
            const int nm = k - 1;
            float y = w[nm];
            float g = superDiag[nm];
            float h = superDiag[k];
            // Here l < k, so h = superDiag[k] and y = w[k - 1] are not negligible and the divisor
            // is nonzero; f carries the shift, the eigenvalue of the bottom 2 x 2 block of B^T B
            // nearer its last entry, into the sweep's first entry.
            float f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0f * h * y);
            g = Hypot(f, 1.0f);
            f = ((x - z) * (x + z) + h * ((y / (f + WithSign(g, f))) - h)) / x;

            // next QR transformation
            float c = 1.0f;
            float s = 1.0f;
            // Givens rotations chase the bulge from l down to k, each pair acting on columns j and
            // i of V and then of U, so U diag(w) V^T stays equal to the input.
            for (int j = l; j <= nm; ++j)
            {
                const int i = j + 1;
                g = superDiag[i];
                y = w[i];
                h = s * g;
                g = c * g;
                float r = Hypot(f, h);
                superDiag[j] = r;
                c = f / r;
                s = h / r;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y *= c;
                RotateColumns(v, n, j, i, c, s);
                r = Hypot(f, h);
                w[j] = r;
                // When r is 0 the rotation is arbitrary, and the previous c and s are kept.
                if (r != 0.0f)
                {
                    const float inverse = 1.0f / r;
                    c = f * inverse;
                    s = h * inverse;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                RotateColumns(u, m, j, i, c, s);
            }
            // superDiag[l] lies outside the block, being negligible or the fixed zero at index 0,
            // and is reset to zero.
            superDiag[l] = 0.0f;
            superDiag[k] = f;
            w[k] = x;
        }
    }
    return true;
}

} // namespace

bool IsIdentityRotation(const Matrix& m)
{
    // Only the 3 x 3 block is compared, so any translation is ignored.
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            const float identity = (r == c) ? 1.0f : 0.0f;
            if (std::fabs(m(r, c) - identity) > kIdentityTolerance)
            {
                return false;
            }
        }
    }
    return true;
}

Matrix Rodrigues(const Vector3f& axis, float angle)
{
    // R = I + sin(angle) K + (1 - cos(angle)) K^2 with K the cross-product matrix of axis; the
    // formula assumes a unit axis and does not normalise it.
    const Matrix k(0.0f, -axis.z(), axis.y(), 0.0f,
                   axis.z(), 0.0f, -axis.x(), 0.0f,
                   -axis.y(), axis.x(), 0.0f, 0.0f,
                   0.0f, 0.0f, 0.0f, 0.0f);
    const Matrix k2 = k * k;
    const float s = std::sin(angle);
    const float oneMinusCos = 1.0f - std::cos(angle);

    // Starting from zero leaves every entry outside the 3 x 3 block at zero.
    Matrix result = Matrix::Zero();
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            const float identity = (r == c) ? 1.0f : 0.0f;
            result(r, c) = identity + s * k(r, c) + oneMinusCos * k2(r, c);
        }
    }
    return result;
}

Vector3f Rot2Omega(const Matrix& r)
{
    if (IsIdentityRotation(r))
    {
        return Vector3f();
    }
    // The trace of a rotation is 1 + 2 cos(angle), so x is the cosine of the turn.
    const float x = (r(0, 0) + r(1, 1) + r(2, 2) - 1.0f) * 0.5f;
    // Traces no rotation can have give a zero vector instead of NaN from acos; values from -1 -
    // slack to -1 go on to the half-turn path.
    if (x > 1.0f || x < -1.0f - kTraceRoundingSlack)
    {
        return Vector3f();
    }
    const Vector3f antisymmetric(r(2, 1) - r(1, 2), r(0, 2) - r(2, 0), r(1, 0) - r(0, 1));
    if (x < kNearHalfTurnCos)
    {
        return NearHalfTurnOmega(r, x, antisymmetric);
    }
    const float angle = std::acos(x);
    // angle / (2 sin(angle)) tends to 1/2 where rounding leaves a small turn at angle 0
    const float f = angle > 0.0f ? (angle * 0.5f) / std::sin(angle) : 0.5f;
    // Example: r(1, 0) = 1, r(0, 1) = -1, r(2, 2) = 1, zero elsewhere: x = 0, angle = pi/2,
    // antisymmetric (0, 0, 2), f = 0.785, result (0, 0, 1.571).
    return antisymmetric * f;
}

bool InvertRotation(Matrix& m)
{
    // cofactors of the rotation part, C(r, c)
    const float c00 = m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1);
    const float c01 = m(1, 2) * m(2, 0) - m(1, 0) * m(2, 2);
    const float c02 = m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0);
    // Expanded along row 0; a determinant under 0.0001 returns false and leaves m unchanged.
    const float det = m(0, 0) * c00 + m(0, 1) * c01 + m(0, 2) * c02;
    if (std::fabs(det) < kSingularDeterminant)
    {
        return false;
    }
    const float c10 = m(0, 2) * m(2, 1) - m(0, 1) * m(2, 2);
    const float c11 = m(0, 0) * m(2, 2) - m(0, 2) * m(2, 0);
    const float c12 = m(0, 1) * m(2, 0) - m(0, 0) * m(2, 1);
    const float c20 = m(0, 1) * m(1, 2) - m(0, 2) * m(1, 1);
    const float c21 = m(0, 2) * m(1, 0) - m(0, 0) * m(1, 2);
    const float c22 = m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0);

    // the inverse is the transposed cofactor matrix over the determinant
    m = Matrix(c00 / det, c10 / det, c20 / det, 0.0f,
               c01 / det, c11 / det, c21 / det, 0.0f,
               c02 / det, c12 / det, c22 / det, 0.0f,
               0.0f, 0.0f, 0.0f, 1.0f);
    return true;
}

float GetYawFromMatrix(const Matrix& m)
{
    // The three readers fit a rotation built as yaw about z, then pitch about y, then roll about x
    // (Rz Ry Rx), where m(1, 0) / m(0, 0) = tan(yaw).
    return std::atan2(m(1, 0), m(0, 0));
}

float GetPitchFromMatrix(const Matrix& m)
{
    // a pose that is not quite orthonormal may put the sine a little past 1
    return std::asin(std::clamp(-m(2, 0), -1.0f, 1.0f));
}

float GetRollFromMatrix(const Matrix& m)
{
    return std::atan2(m(2, 1), m(2, 2));
}

bool SolveLeastSquares(float* x, const float* a, const float* b, int m, int n)
{
    // u is a copy, so a stays unchanged while u becomes U.
    std::vector<float> u(a, a + m * n);
    std::vector<float> w(n);
    std::vector<float> v(n * n);
    // On failure x is left unchanged.
    if (!SvdDecompose(u.data(), m, n, w.data(), v.data()))
    {
        return false;
    }

    float wMax = 0.0f;
    for (const float value : w)
    {
        wMax = std::max(wMax, value);
    }
    const float cutoff = static_cast<float>(wMax * kSingularValueCutoff);
    for (float& value : w)
    {
        // Zeroed values add nothing in the back substitution, giving the minimum-norm solution
        // instead of one blown up by 1 / w.
        if (value < cutoff)
        {
            value = 0.0f;
        }
    }

    std::vector<float> solution(n);
    // Through its own buffer, x is written only after b has been read in full.
    SvdBackSubstitute(u.data(), w.data(), v.data(), m, n, b, solution.data());
    std::copy(solution.begin(), solution.end(), x);
    return true;
}

bool SvdDecompose(float* a, int m, int n, float* w, float* v)
{
    // a doubles as U: Bidiagonalize stores the reflectors in it, AccumulateRight must read the
    // right ones from its rows before AccumulateLeft overwrites them, and Diagonalize then rotates
    // the finished U and V.
    const DenseMatrix u(a, n);
    const DenseMatrix vMat(v, n);
    std::vector<float> superDiag(n);
    const float anorm = Bidiagonalize(u, m, n, w, superDiag.data());
    AccumulateRight(u, n, superDiag.data(), vMat);
    AccumulateLeft(u, m, n, w);
    return Diagonalize(u, m, n, w, superDiag.data(), vMat, anorm);
}

void SvdBackSubstitute(const float* u, const float* w, const float* v, int m, int n, const float* b,
                       float* x)
{
    std::vector<float> t(n);
    // Computes x = V diag(1 / w) U^T b, where a zero w contributes nothing; u is m x n and v n x
    // n, both row-major.
    for (int j = 0; j < n; ++j)
    {
        float s = 0.0f;
        if (w[j] != 0.0f)
        {
            for (int i = 0; i < m; ++i)
            {
                s += u[i * n + j] * b[i];
            }
            s /= w[j];
        }
        t[j] = s;
    }
    for (int j = 0; j < n; ++j)
    {
        float s = 0.0f;
        for (int k = 0; k < n; ++k)
        {
            s += v[j * n + k] * t[k];
        }
        x[j] = s;
    }
}

float Cross2D(const Vector2f& o, const Vector2f& a, const Vector2f& b)
{
    // Positive when b lies counterclockwise of a seen from o: o = (0, 0), a = (1, 0), b = (0, 1)
    // gives 1.
    return (a.x() - o.x()) * (b.y() - o.y()) - (b.x() - o.x()) * (a.y() - o.y());
}

float Dot2D(const Vector2f& o, const Vector2f& a, const Vector2f& b)
{
    return (a.x() - o.x()) * (b.x() - o.x()) + (a.y() - o.y()) * (b.y() - o.y());
}

float ProjectionLength2D(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    const float length = (a - b).Length();
    // Length of p's projection onto the direction a to b, measured from a: negative behind a, and
    // 0 for a degenerate segment.
    return length > 0.0f ? Dot2D(a, b, p) / length : 0.0f;
}

float PointLineDistance(const Vector2f& p, const Vector2f& a, const Vector2f& b, Vector2f& foot)
{
    const float length = (a - b).Length();
    if (length <= 0.0f)
    {
        foot = a;
        return (p - a).Length();
    }
    // Example a = (0, 0), b = (2, 0), p = (1, 1): lambda = 2 / 4 = 0.5, foot (1, 0), distance 2 /
    // 2 = 1; positive for p left of a to b, while a degenerate segment gives the unsigned distance
    // to a.
    const float lambda = Dot2D(a, b, p) / Dot2D(a, b, b);
    foot = a + (b - a) * lambda;
    return Cross2D(a, b, p) / length;
}

bool IsNearSegment(const Vector2f& p, const Vector2f& a, const Vector2f& b, float tolerance)
{
    const float length = (a - b).Length();
    if (length <= 0.0f)
    {
        return false;
    }
    const float projection = ProjectionLength2D(p, a, b);
    Vector2f foot;
    // The projection must fall strictly between the ends, so points abreast of a or b themselves
    // fail.
    return projection > 0.0f && projection < length && std::fabs(PointLineDistance(p, a, b, foot)) < tolerance;
}

float Atan2Deg(const Vector2f& v)
{
    // Degrees from -180 to 180.
    return static_cast<float>(std::atan2(v.y(), v.x()) * kRadToDeg);
}
